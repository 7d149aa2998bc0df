// The user's own status: the status message that goes with it, the automatic away and the way
// back on activity. The report to the service and the header's controls come with the realtime
// connection; until then sendPresenceReport and the change operations do nothing.
import type { Settings } from "../foundation";
import type { EffectiveStatus, MainWindowHub } from "../hub";
import { asText } from "./text";

type StatusHub = Pick<MainWindowHub, "set" | "refs">;

export function statusMessageFor(settings: Settings, state: string): string {
  const presence = settings.presence;
  if (state === "away") return (asText(presence.awayMessage) || "Away").trim();
  if (state === "busy") return (asText(presence.busyMessage) || "Busy").trim();
  return asText(presence.onlineMessage).trim();
}

export function applyStatusMessage(hub: StatusHub, state: string): void {
  const note = statusMessageFor(hub.refs.settingsRef.current, state);
  hub.refs.statusNoteRef.current = note;
  hub.set.setStatusNote(note);
}

export function sendPresenceReport(
  hub: StatusHub,
  state: EffectiveStatus,
  options: { nowPlaying?: string } = {},
): void {
  void hub;
  void state;
  void options;
}

function becomeEffective(hub: StatusHub, state: EffectiveStatus): void {
  hub.refs.effectiveStatusRef.current = state;
  hub.set.setEffectiveStatus(state);
  applyStatusMessage(hub, state);
  sendPresenceReport(hub, state);
}

export function noteUserActivity(hub: StatusHub): void {
  const { refs } = hub;
  refs.lastActivityAtRef.current = Date.now();
  if (refs.statusRef.current === "auto" && refs.effectiveStatusRef.current !== "online") {
    becomeEffective(hub, "online");
  }
}

// Every 2 s: in the automatic mode, away once the idle time has passed.
export function checkAutoAway(hub: StatusHub): void {
  const { refs } = hub;
  if (refs.statusRef.current !== "auto") return;
  const idle = Date.now() - refs.lastActivityAtRef.current;
  if (idle >= refs.autoAwayMsRef.current && refs.effectiveStatusRef.current !== "away") {
    becomeEffective(hub, "away");
  }
}

export function changeStatus(hub: StatusHub, value: string): void {
  void hub;
  void value;
}

export function changeAwayMessage(hub: StatusHub, text: string): void {
  void hub;
  void text;
}

export function changeNowPlaying(hub: StatusHub, text: string): void {
  void hub;
  void text;
}
