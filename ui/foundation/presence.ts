// How a presence state is shown. Every state other than the three below counts as offline.
import { palette } from "./palette";

export function presenceColor(state?: string | null): string {
  switch (state) {
    case "online":
      return palette.online;
    case "away":
      return palette.away;
    case "busy":
      return palette.busy;
    default:
      return palette.accentLight;
  }
}

export function dot(state?: string | null): string {
  switch (state) {
    case "online":
      return "\u{1F7E2}";
    case "away":
      return "\u{1F7E1}";
    case "busy":
      return "\u{1F534}";
    default:
      return "\u26AA\uFE0F";
  }
}

// Sort rank, lowest first.
export function presenceRank(state?: string | null): number {
  switch (state) {
    case "online":
      return 0;
    case "away":
      return 1;
    case "busy":
      return 2;
    default:
      return 3;
  }
}

export function deviceIcon(device?: string | null): string {
  return device === "web" ? "\u{1F310}" : "";
}
