// Loading and saving the settings file from the main window. A save never writes over a file
// whose load failed: until settingsRef holds what the file held, saves are skipped, and the first
// one tries the load once more.
import {
  DEFAULT_SETTINGS,
  loadSettings,
  saveSettings,
  type Settings,
  settingsFileUnreadable,
} from "../foundation";
import { SETTINGS_SAVE_DELAY_MS } from "./constants";
import type { MainWindowHub } from "./hubTypes";

type SettingsHub = Pick<MainWindowHub, "refs">;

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

async function retryLoad(hub: SettingsHub): Promise<boolean> {
  try {
    const loaded = await loadSettingsChecked();
    if (!loaded.trusted) return false;
    hub.refs.settingsRef.current = mergeSessionChanges(
      loaded.settings,
      hub.refs.settingsRef.current,
    );
    hub.refs.settingsLoadedRef.current = true;
    return true;
  } catch (err) {
    console.error("loadSettings failed", err);
    return false;
  }
}

function ensureLoaded(hub: SettingsHub): Promise<boolean> {
  hub.refs.settingsRetryRef.current ??= retryLoad(hub);
  return hub.refs.settingsRetryRef.current;
}

// Writes settingsRef now (in the order issued with every other save). Fails when the write fails.
export function saveSettingsNow(hub: SettingsHub): Promise<void> {
  const { refs } = hub;
  const write = refs.settingsLoadedRef.current
    ? saveSettings(refs.settingsRef.current)
    : ensureLoaded(hub).then((loaded) => {
        if (!loaded) {
          console.warn("saveSettings skipped: the settings file could not be read");
          return;
        }
        return saveSettings(refs.settingsRef.current);
      });
  refs.settingsWriteRef.current = write.catch(() => undefined);
  return write;
}

// Saves what settingsRef holds 350 ms after the last call.
export function saveSettingsSoon(hub: SettingsHub): void {
  const { settingsSaveTimerRef } = hub.refs;
  if (settingsSaveTimerRef.current !== null) clearTimeout(settingsSaveTimerRef.current);
  settingsSaveTimerRef.current = setTimeout(() => {
    settingsSaveTimerRef.current = null;
    saveSettingsNow(hub).catch((err: unknown) => console.error("saveSettings failed", err));
  }, SETTINGS_SAVE_DELAY_MS);
}

// Writes a save that is still waiting for its timer, and waits for the last one issued.
export async function flushSettingsSave(hub: SettingsHub): Promise<void> {
  const { settingsSaveTimerRef } = hub.refs;
  if (settingsSaveTimerRef.current !== null) {
    clearTimeout(settingsSaveTimerRef.current);
    settingsSaveTimerRef.current = null;
    saveSettingsNow(hub).catch((err: unknown) => console.error("saveSettings failed", err));
  }
  await hub.refs.settingsWriteRef.current;
}
