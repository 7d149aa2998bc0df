// The messages kept for a buddy while its chat window was closed: handed out, and emptied.
import { type CachedMessage, emitToWindow, type Settings } from "../../foundation";
import { saveSettingsNow } from "../settingsSave";
import { chatWindowLabel } from "../windowLabels";
import { speaksForBuddy } from "./scope";
import { type BridgeListener, ignoreFailure } from "./listener";
import { isPlainObject, readUserId } from "./fields";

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

export const cachedMessageListeners: BridgeListener[] = [
  [
    "requestCachedMessages",
    (hub, payload, sender) => {
      const buddyUserId = readUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      const messages = cachedMessagesOf(hub.refs.settingsRef.current, buddyUserId);
      emitToWindow(chatWindowLabel(buddyUserId), "cachedMessages", { buddyUserId, messages }).catch(
        ignoreFailure,
      );
    },
  ],
  [
    "clearCachedMessages",
    (hub, payload, sender) => {
      const buddyUserId = readUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      hub.refs.settingsRef.current = withClearedCachedMessages(
        hub.refs.settingsRef.current,
        buddyUserId,
      );
      saveSettingsNow(hub).catch(ignoreFailure);
    },
  ],
];
