// One user's presence and the main window's map of them.
import { asObject } from "../contract";

// Fields as the service gave them; readers coerce what they use.
export interface PresenceInfo {
  state?: unknown;
  note?: unknown;
  nowPlaying?: unknown;
  avatarVersion?: unknown;
  device?: unknown;
}

// User id -> presence. A user without an entry is offline.
export type PresenceMap = ReadonlyMap<number, PresenceInfo>;

export const EMPTY_PRESENCE: PresenceMap = new Map();

// A snapshot ("GET /presence/all") as a new map: the five fields of each item as given; a later
// item of the same user replaces an earlier one. Items without a numeric user id are left out.
export function presenceMapFromSnapshot(snapshot: unknown): Map<number, PresenceInfo> {
  const map = new Map<number, PresenceInfo>();
  if (!Array.isArray(snapshot)) return map;
  for (const raw of snapshot) {
    const item = asObject(raw);
    const userId = Number(item.userId);
    if (!Number.isFinite(userId)) continue;
    map.set(userId, {
      state: item.state,
      note: item.note,
      nowPlaying: item.nowPlaying,
      avatarVersion: item.avatarVersion,
      device: item.device,
    });
  }
  return map;
}

// One shared entry for everybody without one, so that an unchanged row gets the same props.
const NO_PRESENCE: PresenceInfo = Object.freeze({});

export function presenceOf(presence: PresenceMap | undefined, userId: unknown): PresenceInfo {
  return presence?.get(Number(userId)) ?? NO_PRESENCE;
}
