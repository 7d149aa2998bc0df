// The start-up sequence, run once when the main window's view is mounted. After every wait it
// ends at once if the view has gone away meanwhile.
import { loadMyAvatar } from "./ownProfile/ownAvatar";
import { refreshAtStartup } from "./roster/refresh";
import {
  LANGUAGE_STORAGE_KEY,
  normalizeLanguage,
  setActiveLanguage,
  type Settings,
  showableImageDataUrl,
} from "../foundation";
import { getMe } from "../service";
import {
  DEFAULT_AUTO_AWAY_MINUTES,
  loadSettingsChecked,
  type MainWindowHub,
  type PageListeners,
  type UnreadCounts,
} from "../hubCore";
import { teardown } from "./teardown";
import { loadUnreadCounts } from "./unreadCounts";
import { asObject, asText as text, isUserId } from "../contract";

// Counts only as a finite number above 0.
export function autoAwayMinutesOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0
    ? value
    : DEFAULT_AUTO_AWAY_MINUTES;
}

// Steps 3 to 9: language, auto-away time, away message, now playing, cached avatar, unread counts
// and status from the loaded settings.
export function applyStoredSettings(hub: MainWindowHub, settings: Settings): void {
  const { set } = hub;
  const presence = asObject(settings.presence);
  const profile = asObject(settings.profile);

  const stored = text(profile.language).trim();
  if (stored !== "") {
    const language = normalizeLanguage(stored);
    set.setLanguage(language);
    try {
      setActiveLanguage(language);
    } catch {
      // the language stays as it was
    }
    try {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
    } catch {
      // nothing stored
    }
  }

  // A copy of the service's picture, checked like the picture itself.
  const avatar = showableImageDataUrl(text(profile.cachedAvatarDataUrl));
  if (avatar !== "") hub.profile.showPicture(avatar);

  const counts = profile.unreadCounts;
  set.setUnreadCounts(
    typeof counts === "object" && counts !== null && !Array.isArray(counts)
      ? (counts as UnreadCounts)
      : {},
  );

  hub.status.restore({
    chosen: text(presence.defaultStatus) || "auto",
    autoAwayMs: autoAwayMinutesOf(presence.autoAwayMinutes) * 60_000,
    awayMessage: text(presence.awayMessage),
    nowPlaying: text(profile.nowPlayingText),
  });
}

async function loadStoredSettings(hub: MainWindowHub, isMounted: () => boolean): Promise<boolean> {
  const { settings } = hub;
  try {
    const loaded = await loadSettingsChecked();
    if (!isMounted()) return false;
    if (!loaded.trusted) console.error("loadSettings failed", "the settings file cannot be read");
    // The migration saves what it moved out of the settings, so the file must be writable first;
    // a save made meanwhile writes the file's own values, never the defaults over them.
    settings.takeFile(loaded.settings, loaded.trusted);
    let migrated: Settings;
    try {
      migrated = await hub.history.migrateProfileChatHistory(loaded.settings);
    } catch (err) {
      settings.distrust();
      throw err;
    }
    if (!isMounted()) return false;
    settings.update(() => migrated);
    applyStoredSettings(hub, migrated);
  } catch (err) {
    console.error("loadSettings failed", err);
  }
  return isMounted();
}

async function loadProfile(hub: MainWindowHub, isMounted: () => boolean): Promise<boolean> {
  try {
    const me = await getMe();
    if (!isMounted()) return false;
    hub.profile.show(me);
    const userId = asObject(me).userId;
    if (isUserId(userId)) {
      // A chat history still in the settings (no own id was known at step 2) moves into the day
      // files now, before the next settings save drops it from the file.
      await hub.history.migratePendingChatHistory().catch(() => false);
      await loadMyAvatar(hub, userId);
    }
  } catch {
    // not shown: the header shows "…" until a profile arrives
  }
  return isMounted();
}

// Steps 14 to 17: unload handling, wake detection, activity and the auto-away check.
export function installPageWatchers(hub: MainWindowHub): void {
  const listeners: PageListeners = {
    activity: () => hub.status.noteActivity(),
    visibility: () => {
      if (document.visibilityState === "visible") hub.connection.checkWake();
    },
    beforeUnload: () => {
      hub.connection.disconnect("unload");
      void hub.settings.flush();
    },
    pageHide: () => {
      hub.connection.disconnect("pagehide");
      void hub.settings.flush();
    },
  };
  // The window is destroyed once this has finished: pending writes go out first.
  const onCloseRequest = async () => {
    hub.connection.disconnect("window close");
    await Promise.all([
      hub.settings.flush().catch(() => undefined),
      hub.history.flushAll().catch(() => undefined),
    ]);
  };
  hub.page.install(listeners, onCloseRequest);
  hub.connection.watchWake();
  hub.status.watchAutoAway();
}

export async function runStartup(hub: MainWindowHub, isMounted: () => boolean): Promise<void> {
  hub.connection.allowReconnect();
  if (!(await loadStoredSettings(hub, isMounted))) return;
  if (!(await loadProfile(hub, isMounted))) return;
  const refreshed = await refreshAtStartup(hub, isMounted);
  if (!isMounted() || refreshed === "signed out") return;
  // The profile asked for while the service was away, once it is back.
  if (refreshed === "loaded after waiting" && hub.profile.userId() === 0) {
    if (!(await loadProfile(hub, isMounted))) return;
  }
  // A refused session asks for the counts and connects once the re-authentication has signed
  // in again.
  if (refreshed === "token refused") hub.reauth.oweUnreadCounts();
  else {
    if (!(await loadUnreadCounts(hub, isMounted))) return;
    hub.connection.connect();
  }
  installPageWatchers(hub);
  window.__im_cleanup__ = () => teardown(hub);
}
