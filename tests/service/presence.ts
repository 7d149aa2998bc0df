import type { ServiceCore } from "./core";
import type { Presence, PresenceEntry, PresenceState } from "./types";

// Presence: what each user's buddies see, and the PRESENCE_UPDATE fan-out on every change.

export const REPORTABLE_STATES: readonly PresenceState[] = ["online", "away", "busy"];
export const ALL_STATES: readonly PresenceState[] = ["online", "away", "busy", "offline"];

export const OFFLINE: Presence = { state: "offline", note: "", nowPlaying: "", device: "" };

const TEXT_LIMIT = 256;

export function clip(text: string): string {
  return text.length > TEXT_LIMIT ? text.slice(0, TEXT_LIMIT) : text;
}

export function presenceEntry(core: ServiceCore, userId: number): PresenceEntry {
  const user = core.store.users.get(userId);
  const presence = user?.presence ?? OFFLINE;
  return { userId, ...presence, avatarVersion: user?.avatarVersion ?? 0 };
}

// Sends the user's presence to every socket of every buddy.
export function fanOutPresence(core: ServiceCore, userId: number): void {
  const entry = presenceEntry(core, userId);
  const data = {
    userId: entry.userId,
    state: entry.state,
    note: entry.note,
    nowPlaying: entry.nowPlaying,
    avatarVersion: entry.avatarVersion,
    device: entry.device,
  };
  for (const buddyId of core.store.buddiesOf(userId)) {
    core.hub.sendToUser(buddyId, "PRESENCE_UPDATE", data);
  }
}

export function updatePresence(core: ServiceCore, userId: number, change: Partial<Presence>): void {
  const user = core.store.users.get(userId);
  if (!user) return;
  user.presence = { ...user.presence, ...change };
  fanOutPresence(core, userId);
}
