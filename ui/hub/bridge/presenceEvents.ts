// A chat window's presence request and its activity notice.
import { noteUserActivity, presenceOf, type PresenceMap } from "../../buddies";
import { emitToAllWindows } from "../../foundation";
import { type BridgeListener, ignoreFailure } from "./listener";
import { readNumber, readText, readUserId } from "./fields";

export interface PresencePayload {
  userId: number;
  state: string;
  note: string;
  nowPlaying: string;
  avatarVersion: number;
}

// What the main window tells a chat window of its buddy; without an entry the buddy is "online".
export function presencePayload(presence: PresenceMap, userId: number): PresencePayload {
  const entry = presenceOf(presence, userId);
  return {
    userId,
    state: readText(entry.state) || "online",
    note: readText(entry.note),
    nowPlaying: readText(entry.nowPlaying),
    avatarVersion: readNumber(entry.avatarVersion),
  };
}

export const activityListeners: BridgeListener[] = [
  [
    "user:active",
    (hub) => {
      noteUserActivity(hub);
    },
  ],
];

export const presenceListeners: BridgeListener[] = [
  [
    "presence:request",
    (hub, payload) => {
      const buddyUserId = readUserId(payload.buddyUserId);
      if (!buddyUserId) return;
      const answer = presencePayload(hub.refs.presenceRef.current, buddyUserId);
      emitToAllWindows("presence:update", answer).catch(ignoreFailure);
    },
  ],
];
