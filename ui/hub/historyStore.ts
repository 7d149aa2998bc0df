// The main window's history store, with what it needs from the hub: the own user id, and a
// settings save that keeps off a file whose load failed.
import type { RefObject } from "react";

import { saveSettings, type Settings } from "../foundation";
import { createHistoryStore, type HistoryStore } from "../history";

export type { HistoryStore };

export interface HistoryStoreRefs {
  myUserIdRef: RefObject<number>;
  settingsLoadedRef: RefObject<boolean>;
}

export function createMainHistoryStore(refs: HistoryStoreRefs): HistoryStore {
  return createHistoryStore({
    myUserId: () => refs.myUserIdRef.current,
    saveSettings: (settings: Settings) =>
      refs.settingsLoadedRef.current ? saveSettings(settings) : Promise.resolve(),
  });
}
