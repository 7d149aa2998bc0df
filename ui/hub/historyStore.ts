// The main window's history store, with what it needs from the hub: the own user id, the
// settings (a chat history migrated late leaves them), and a settings save that keeps off a file
// whose load failed.
import type { RefObject } from "react";

import { saveSettings, type Settings, stripLegacyChatHistory } from "../foundation";
import { createHistoryStore, type HistoryStore } from "../history";

export type { HistoryStore };

export interface HistoryStoreRefs {
  myUserIdRef: RefObject<number>;
  settingsLoadedRef: RefObject<boolean>;
  settingsRef: RefObject<Settings>;
}

export function createMainHistoryStore(refs: HistoryStoreRefs): HistoryStore {
  const save = (settings: Settings) =>
    refs.settingsLoadedRef.current ? saveSettings(settings) : Promise.resolve();
  return createHistoryStore({
    myUserId: () => refs.myUserIdRef.current,
    saveSettings: save,
    onChatHistoryMigrated: () => {
      refs.settingsRef.current = stripLegacyChatHistory(refs.settingsRef.current);
      save(refs.settingsRef.current).catch((err: unknown) =>
        console.error("saveSettings failed", err),
      );
    },
  });
}
