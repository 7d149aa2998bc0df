// A chat window's presence request and its activity notice.
import { noteUserActivity, presenceOf, type PresenceMap } from "../../buddies";
import { emitToWindow } from "../../foundation";
import { chatWindowLabel } from "../windowLabels";
import { type BridgeListener, ignoreFailure } from "./listener";
import { speaksForBuddy } from "./scope";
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
    (hub, payload, sender) => {
      const buddyUserId = readUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      const answer = presencePayload(hub.refs.presenceRef.current, buddyUserId);
      emitToWindow(chatWindowLabel(buddyUserId), "presence:update", answer).catch(ignoreFailure);
    },
  ],
];
