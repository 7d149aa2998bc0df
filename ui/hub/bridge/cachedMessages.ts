// The messages kept for a buddy while its chat window was closed: handed out, and emptied.
import { type CachedMessage, type Settings } from "../../foundation";
import { speaksForBuddy } from "./scope";
import { type BridgeListener, bridgeListeners, ignoreFailure } from "./listener";
import {
  asUserId,
  CACHED_MESSAGES_EVENT,
  chatLabel,
  CLEAR_CACHED_MESSAGES_EVENT,
  emitToWindow,
  isPlainObject,
  REQUEST_CACHED_MESSAGES_EVENT,
} from "../../contract";

type CachedLists = Record<string, CachedMessage[]>;

function cachedLists(settings: Settings): CachedLists {
  const lists: unknown = settings.profile.cachedMessages;
  return isPlainObject(lists) ? (lists as CachedLists) : {};
}

// The buddy's list as stored, or an empty one.
export function cachedMessagesOf(settings: Settings, buddyUserId: number): CachedMessage[] {
  const list: unknown = cachedLists(settings)[String(buddyUserId)];
  return Array.isArray(list) ? (list as CachedMessage[]) : [];
}

// A new settings object in which the buddy's list is empty; the key stays.
export function withClearedCachedMessages(settings: Settings, buddyUserId: number): Settings {
  return {
    ...settings,
    profile: {
      ...settings.profile,
      cachedMessages: { ...cachedLists(settings), [String(buddyUserId)]: [] },
    },
  };
}

export const cachedMessageListeners: BridgeListener[] = bridgeListeners([
  [
    REQUEST_CACHED_MESSAGES_EVENT,
    (hub, payload, sender) => {
      const buddyUserId = asUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      const messages = cachedMessagesOf(hub.settings.current(), buddyUserId);
      emitToWindow(chatLabel(buddyUserId), CACHED_MESSAGES_EVENT, { buddyUserId, messages }).catch(
        ignoreFailure,
      );
    },
  ],
  [
    CLEAR_CACHED_MESSAGES_EVENT,
    (hub, payload, sender) => {
      const buddyUserId = asUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      hub.settings.update((settings) => withClearedCachedMessages(settings, buddyUserId));
      hub.settings.saveNow().catch(ignoreFailure);
    },
  ],
]);
