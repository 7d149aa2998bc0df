// What the sign-in screen remembers of this computer's user: the last e-mail typed (local
// storage) and, in the settings file, the last signed-in address and the cached avatar.
// Failures of local storage and of the settings file are ignored throughout.
import {
  LAST_EMAIL_KEY,
  loadSettings,
  saveSettings,
  type Settings,
  showableImageDataUrl,
} from "../foundation";

export interface RememberedLogin {
  email: string;
  avatar: string;
}

// "" when nothing is stored or the read fails; undefined only through `strict`.
function readLastEmail(strict: boolean): string | undefined {
  try {
    return localStorage.getItem(LAST_EMAIL_KEY) ?? "";
  } catch {
    return strict ? undefined : "";
  }
}

export function storeLastEmail(email: string): void {
  if (email === "") return;
  try {
    localStorage.setItem(LAST_EMAIL_KEY, email);
  } catch {
    // ignored
  }
}

function removeLastEmail(): void {
  try {
    localStorage.removeItem(LAST_EMAIL_KEY);
  } catch {
    // ignored
  }
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

// The local storage address wins over the settings file's. Undefined: nothing could be read.
export async function loadRememberedLogin(): Promise<RememberedLogin | undefined> {
  let settings: Settings;
  try {
    settings = await loadSettings();
  } catch {
    const email = readLastEmail(true);
    return email === undefined ? undefined : { email, avatar: "" };
  }
  const email = readLastEmail(false) || text(settings.profile.lastLoginEmail);
  return { email, avatar: showableImageDataUrl(text(settings.profile.cachedAvatarDataUrl)) };
}

async function updateProfile(changes: Partial<Settings["profile"]>): Promise<void> {
  try {
    const settings = await loadSettings();
    await saveSettings({ ...settings, profile: { ...settings.profile, ...changes } });
  } catch {
    // ignored
  }
}

// Never fails.
export function recordLastLoginEmail(email: string): Promise<void> {
  return updateProfile({ lastLoginEmail: email });
}

// Never fails.
export async function forgetRememberedLogin(): Promise<void> {
  removeLastEmail();
  await updateProfile({ lastLoginEmail: "", cachedAvatarDataUrl: "" });
}
