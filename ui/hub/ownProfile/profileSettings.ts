// The display name and the interface language, as the settings dialog changes them.
import { LANGUAGE_STORAGE_KEY, normalizeLanguage, setActiveLanguage } from "../../foundation";
import type { MainWindowHub } from "../../hubCore";
import { getMe, updateMe } from "../../service";
import { asText, emitToAllWindows } from "../../contract";
import { LANGUAGE_CHANGED_EVENT } from "../../contract";

type ProfileHub = Pick<
  MainWindowHub,
  "set" | "latest" | "settings" | "status" | "notices" | "profile"
>;

// Nothing is sent for an empty name or the current one. The shown name changes only once the
// profile has been loaded again.
export async function changeDisplayName(hub: ProfileHub, text: string): Promise<void> {
  const displayName = text.trim();
  if (displayName === "" || displayName === asText(hub.latest().me?.displayName)) return;
  try {
    await updateMe(displayName);
    hub.profile.show(await getMe());
    hub.status.report();
  } catch (err) {
    hub.notices.showError(err, { action: "update display name" });
  }
}

// Never fails: each step that can fail is skipped.
export function switchLanguage(hub: ProfileHub, code: string): void {
  const language = normalizeLanguage(code);
  hub.set.setLanguage(language);
  try {
    setActiveLanguage(language);
  } catch {
    // the texts stay as they were
  }
  try {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // not stored
  }
  hub.settings.update((settings) => ({ ...settings, profile: { ...settings.profile, language } }));
  hub.settings.saveSoon();
  try {
    emitToAllWindows(LANGUAGE_CHANGED_EVENT, { lang: language, ts: Date.now() }).catch(
      () => undefined,
    );
  } catch {
    // nobody told
  }
}
