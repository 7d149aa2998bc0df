// The settings file, "settings.json" in the product folder. Only the main window's pages use it.
import { APP_NAME } from "./constants";
import {
  createDirectory,
  currentHostBackend,
  fileExists,
  joinPath,
  readFileText,
  resolveAppDataDir,
  writeFileText,
} from "./host";

// Values read from the file are not checked: each reader coerces the fields it uses. Keys a
// section does not list are kept and written back.
export interface PresenceSettings {
  autoAwayMinutes: number;
  defaultStatus: string;
  awayMessage: string;
  busyMessage: string;
  onlineMessage: string;
  [key: string]: unknown;
}

export interface CachedMessage {
  body: string;
  ts: number;
  // The service's id of the message, when it had one.
  msgId?: string;
}

export interface ProfileSettings {
  nowPlayingText: string;
  language: string;
  cachedAvatarDataUrl: string;
  lastLoginEmail: string;
  unreadCounts: Record<string, number>;
  cachedMessages: Record<string, CachedMessage[]>;
  // Left by older versions; moved into the history files. Saves keep it while it holds
  // records, until the history has taken them over and dropped it.
  chatHistory?: unknown;
  [key: string]: unknown;
}

export interface UiSettings {
  messageStyle: string;
  [key: string]: unknown;
}

export interface Settings {
  presence: PresenceSettings;
  profile: ProfileSettings;
  ui: UiSettings;
}

type Section = Record<string, unknown>;

export interface SanitizedSettings {
  presence: Section;
  profile: Section;
  ui: Section;
}

export const DEFAULT_SETTINGS: Settings = {
  presence: {
    autoAwayMinutes: 5,
    defaultStatus: "auto",
    awayMessage: "AFK",
    busyMessage: "Busy",
    onlineMessage: "",
  },
  profile: {
    nowPlayingText: "",
    language: "",
    cachedAvatarDataUrl: "",
    lastLoginEmail: "",
    unreadCounts: {},
    cachedMessages: {},
  },
  ui: {
    messageStyle: "classic",
  },
};

const SETTINGS_FILE = "settings.json";

export function settingsText(settings: Settings): string {
  return JSON.stringify(settings, null, 2);
}

const isObject = (value: unknown): value is Section =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export async function getSettingsPaths(): Promise<{ dir: string; file: string }> {
  const dir = await joinPath(await resolveAppDataDir(), APP_NAME);
  return { dir, file: await joinPath(dir, SETTINGS_FILE) };
}

export function ensureDir(dir: string): Promise<void> {
  return createDirectory(dir, { recursive: true });
}

// Only the three sections, each an object.
export function sanitizeSettings(value: unknown): SanitizedSettings {
  const top = isObject(value) ? value : {};
  const section = (name: string): Section => {
    const found = top[name];
    return isObject(found) ? found : {};
  };
  return { presence: section("presence"), profile: section("profile"), ui: section("ui") };
}

// One level deep: a key of the file's section replaces the default's, whatever its value.
export function mergeWithDefaults(file: SanitizedSettings): Settings {
  const defaults = defaultSettings();
  return {
    presence: { ...defaults.presence, ...file.presence },
    profile: { ...defaults.profile, ...file.profile },
    ui: { ...defaults.ui, ...file.ui },
  };
}

// Whether the settings still hold an older version's chat history with records in it: a map
// with at least one non-empty list.
export function holdsLegacyChatHistory(settings: Settings): boolean {
  const profile: unknown = settings.profile;
  const history = isObject(profile) ? profile.chatHistory : undefined;
  return (
    isObject(history) &&
    Object.values(history).some((list) => Array.isArray(list) && list.length > 0)
  );
}

export function stripLegacyChatHistory(settings: Settings): Settings {
  const profile: unknown = settings.profile;
  if (!isObject(profile) || !Object.hasOwn(profile, "chatHistory")) return settings;
  const rest: Section = { ...profile };
  delete rest.chatHistory;
  return { ...settings, profile: rest as ProfileSettings };
}

// A copy the caller may keep: nothing in it is shared with DEFAULT_SETTINGS.
const defaultSettings = (): Settings => structuredClone(DEFAULT_SETTINGS);

// Set while the settings file of this page exists but could not be read: saves then keep off it,
// so defaults never replace a file that may still hold the user's settings.
let unreadableFile: string | undefined;

export function settingsFileUnreadable(): boolean {
  return unreadableFile !== undefined;
}

// The folder this page has made for its settings, and for which host: a save per received
// message then costs one host call, not two. After a failed write the next save makes it again.
let madeDir: { dir: string; host: object } | undefined;
const folderMade = (dir: string) => madeDir?.dir === dir && madeDir.host === currentHostBackend();
const noteFolderMade = (dir: string) => {
  madeDir = { dir, host: currentHostBackend() };
};

export async function loadSettings(): Promise<Settings> {
  const { dir, file } = await getSettingsPaths();
  await ensureDir(dir);
  noteFolderMade(dir);
  if (!(await fileExists(file))) {
    await writeFileText(file, settingsText(DEFAULT_SETTINGS));
    unreadableFile = undefined;
    return defaultSettings();
  }
  let text: string;
  try {
    text = await readFileText(file);
  } catch {
    unreadableFile = file;
    return defaultSettings();
  }
  unreadableFile = undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: the defaults, and the next save replaces the file. Its text is kept beside it.
    await writeFileText(`${file}.unreadable-${Date.now()}`, text).catch(() => undefined);
    return defaultSettings();
  }
  return mergeWithDefaults(sanitizeSettings(parsed));
}

async function writeSettings(settings: Settings): Promise<void> {
  const { dir, file } = await getSettingsPaths();
  if (unreadableFile === file) {
    throw new Error("the settings file could not be read, so it is not overwritten");
  }
  // A chat history not yet migrated stays in the file: only there does it outlive this page.
  const kept = holdsLegacyChatHistory(settings) ? settings : stripLegacyChatHistory(settings);
  if (!folderMade(dir)) {
    await ensureDir(dir);
    noteFolderMade(dir);
  }
  try {
    await writeFileText(file, settingsText(kept));
  } catch (error) {
    madeDir = undefined;
    throw error;
  }
}

interface QueuedSave {
  settings: Settings;
  done: Promise<void>;
}

// The save under way, and the one waiting for it.
let running: Promise<void> | undefined;
let queued: QueuedSave | undefined;

// Saves run one at a time in the order issued; one that fails rejects and the next still runs.
// Saves issued while one is under way join the one waiting, which writes the newest settings:
// a burst of saves costs two writes, never a queue that grows with it.
export function saveSettings(settings: Settings): Promise<void> {
  if (queued) {
    queued.settings = settings;
    return queued.done;
  }
  const previous = running;
  const save: QueuedSave = { settings, done: Promise.resolve() };
  const done = (previous ?? Promise.resolve())
    .catch(() => undefined)
    .then(() => {
      if (queued === save) queued = undefined;
      return writeSettings(save.settings);
    });
  save.done = done;
  if (previous) queued = save;
  running = done;
  void done
    .catch(() => undefined)
    .then(() => {
      if (running === done) running = undefined;
    });
  return done;
}
