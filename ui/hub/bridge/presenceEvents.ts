// A chat window's presence request and its activity notice.
import { type PresenceMap, presenceOf } from "../../buddies";
import { type BridgeListener, bridgeListeners, ignoreFailure } from "./listener";
import { speaksForBuddy } from "./scope";
import {
  asNumber,
  asText,
  asUserId,
  chatLabel,
  emitToWindow,
  PRESENCE_REQUEST_EVENT,
  PRESENCE_UPDATE_EVENT,
  type PresencePayload,
  USER_ACTIVE_EVENT,
} from "../../contract";

// What the main window tells a chat window of its buddy; without an entry the buddy is "online".
export function presencePayload(presence: PresenceMap, userId: number): PresencePayload {
  const entry = presenceOf(presence, userId);
  return {
    userId,
    state: asText(entry.state) || "online",
    note: asText(entry.note),
    nowPlaying: asText(entry.nowPlaying),
    avatarVersion: asNumber(entry.avatarVersion),
  };
}

export const activityListeners: BridgeListener[] = bridgeListeners([
  [
    USER_ACTIVE_EVENT,
    (hub) => {
      hub.status.noteActivity();
    },
  ],
]);

export const presenceListeners: BridgeListener[] = bridgeListeners([
  [
    PRESENCE_REQUEST_EVENT,
    (hub, payload, sender) => {
      const buddyUserId = asUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      const answer = presencePayload(hub.presence.current(), buddyUserId);
      emitToWindow(chatLabel(buddyUserId), PRESENCE_UPDATE_EVENT, answer).catch(ignoreFailure);
    },
  ],
]);
