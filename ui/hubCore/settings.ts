// The main window's settings: what the settings file holds, changed by this session, and saved.
// A save never writes over a file whose load failed: until the settings hold what the file held,
// saves are skipped, and the first one tries the load once more.
import {
  DEFAULT_SETTINGS,
  loadSettings,
  saveSettings,
  type Settings,
  settingsFileUnreadable,
} from "../foundation";
import { SETTINGS_SAVE_DELAY_MS } from "./constants";
import { keptTimeout } from "./timers";

export interface CheckedSettings {
  settings: Settings;
  // False when the file exists but could not be read: the defaults came back instead.
  trusted: boolean;
}

// A file that is not JSON counts as read (its text is kept beside it and the next save replaces
// it); one that could not be read at all is not trusted.
export async function loadSettingsChecked(): Promise<CheckedSettings> {
  const settings = await loadSettings();
  return { settings, trusted: !settingsFileUnreadable() };
}

type Section = Record<string, unknown>;

// The file's settings with what this session changed on top: a key whose value differs from its
// default was set here.
export function mergeSessionChanges(file: Settings, session: Settings): Settings {
  const merge = (name: keyof Settings): Section => {
    const defaults: Section = DEFAULT_SETTINGS[name];
    const mine: Section = session[name];
    const changed = Object.entries(mine).filter(
      ([key, value]) => JSON.stringify(value) !== JSON.stringify(defaults[key]),
    );
    return { ...file[name], ...Object.fromEntries(changed) };
  };
  return {
    presence: merge("presence") as Settings["presence"],
    profile: merge("profile") as Settings["profile"],
    ui: merge("ui") as Settings["ui"],
  };
}

export interface SettingsStore {
  current(): Settings;
  // The settings the next save writes.
  update(change: (settings: Settings) => Settings): void;
  // True once the settings hold what the file held (or the file was created with the defaults);
  // until then no save may write over the file.
  isTrusted(): boolean;
  // What the start-up's load gave.
  takeFile(settings: Settings, trusted: boolean): void;
  // From now on saves keep off the file until a load has read it again.
  distrust(): void;
  // Writes the settings 350 ms after the last call.
  saveSoon(): void;
  // Writes the settings now (in the order issued with every other save). Fails when the write
  // fails.
  saveNow(): Promise<void>;
  // Writes a save that is still waiting for its timer, and waits for the last one issued.
  flush(): Promise<void>;
  // Writes `settings` as they are when the file is trusted, and nothing otherwise.
  writeIfTrusted(settings: Settings): Promise<void>;
  // A save that had not fired yet is dropped.
  stop(): void;
  // For the tests: when the waiting save is due, null when none waits.
  inspect(): { saveAt: number | null };
}

export function createSettingsStore(): SettingsStore {
  let settings: Settings = structuredClone(DEFAULT_SETTINGS);
  let trusted = false;
  // The one retried load, shared by the saves that wait for it.
  let retry: Promise<boolean> | null = null;
  // The last save issued, so a close can wait for it.
  let lastWrite: Promise<void> = Promise.resolve();
  const pendingSave = keptTimeout();

  async function retryLoad(): Promise<boolean> {
    try {
      const loaded = await loadSettingsChecked();
      if (!loaded.trusted) return false;
      settings = mergeSessionChanges(loaded.settings, settings);
      trusted = true;
      return true;
    } catch (err) {
      console.error("loadSettings failed", err);
      return false;
    }
  }

  function saveNow(): Promise<void> {
    const write = trusted
      ? saveSettings(settings)
      : (retry ??= retryLoad()).then((loaded) => {
          if (!loaded) {
            console.warn("saveSettings skipped: the settings file could not be read");
            return;
          }
          return saveSettings(settings);
        });
    lastWrite = write.catch(() => undefined);
    return write;
  }

  const saveLogged = () => {
    saveNow().catch((err: unknown) => console.error("saveSettings failed", err));
  };

  return {
    current: () => settings,
    update(change) {
      settings = change(settings);
    },
    isTrusted: () => trusted,
    takeFile(loaded, fileTrusted) {
      settings = loaded;
      trusted = fileTrusted;
    },
    distrust() {
      trusted = false;
    },
    saveSoon() {
      pendingSave.start(SETTINGS_SAVE_DELAY_MS, saveLogged);
    },
    saveNow,
    async flush() {
      if (pendingSave.cancel()) saveLogged();
      await lastWrite;
    },
    writeIfTrusted: (written) => (trusted ? saveSettings(written) : Promise.resolve()),
    stop() {
      pendingSave.cancel();
    },
    inspect: () => ({ saveAt: pendingSave.dueAt() }),
  };
}
