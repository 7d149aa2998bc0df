// The main window's history store, with what it needs from the main window: the own user id, and
// the settings (a chat history migrated late leaves them; its saves keep off a file whose load
// failed).
import { type Settings, stripLegacyChatHistory } from "../foundation";
import { createHistoryStore, type HistoryStore } from "../history";
import type { SettingsStore } from "../hubCore";

export type { HistoryStore };

export interface MainHistoryDeps {
  myUserId: () => number;
  settings: SettingsStore;
}

export function createMainHistoryStore({ myUserId, settings }: MainHistoryDeps): HistoryStore {
  return createHistoryStore({
    myUserId,
    saveSettings: (migrated: Settings) => settings.writeIfTrusted(migrated),
    onChatHistoryMigrated: () => {
      settings.update(stripLegacyChatHistory);
      settings
        .writeIfTrusted(settings.current())
        .catch((err: unknown) => console.error("saveSettings failed", err));
    },
  });
}
