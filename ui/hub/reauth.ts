// Re-authentication: a refused session opens the dialog instead of the sign-in screen; signing
// in there carries on in place. Signing in as another account starts afresh instead.
import { loadMyAvatar } from "./ownProfile/ownAvatar";
import { allWindows, destroyWindow, LAST_EMAIL_KEY } from "../foundation";
import { clearToken, type ErrorOptions, getMe, login, readTokenClaims } from "../service";
import { loadUnreadCounts } from "./unreadCounts";
import type { MainWindowHub } from "../hubCore";
import { asObject, AUTH_UPDATED_EVENT, emitToAllWindows, isUserId } from "../contract";

const LOGIN_FAILURE: ErrorOptions = { actionKey: "actions.login" };

function announceUpdate(): void {
  try {
    emitToAllWindows(AUTH_UPDATED_EVENT, { ts: Date.now() }).catch(() => undefined);
  } catch {
    // nobody told
  }
}

export interface ReauthOptions {
  // Makes the main window's view anew, for a sign-in as another account.
  onAccountChange?: () => void;
}

export async function submitReauth(hub: MainWindowHub, options: ReauthOptions = {}): Promise<void> {
  const { set, latest } = hub;
  hub.reauth.clearError();
  const email = latest().reauthEmail.trim();
  const password = latest().reauthPassword;
  if (email === "" || password === "") return;
  set.setReauthLoading(true);
  const before = hub.profile.userId();
  let token: string;
  try {
    token = await login(email, password);
  } catch (err) {
    hub.reauth.showError(err, LOGIN_FAILURE);
    set.setReauthLoading(false);
    return;
  }
  // Signed out while the log-in ran: the new token does not sign anybody in again.
  if (hub.reauth.isStopped()) {
    clearToken();
    return;
  }
  try {
    await carryOn(hub, { email, token, before }, options);
  } finally {
    set.setReauthLoading(false);
  }
}

interface SignedIn {
  email: string;
  token: string;
  // The account of the view before, 0 when unknown.
  before: number;
}

const isAnotherAccount = (before: number, now: unknown): boolean =>
  isUserId(before) && isUserId(now) && now !== before;

async function carryOn(hub: MainWindowHub, signedIn: SignedIn, options: ReauthOptions) {
  hub.reauth.close();
  if (isAnotherAccount(signedIn.before, readTokenClaims(signedIn.token)?.sub)) {
    await startAfresh(hub, signedIn.email, options);
    return;
  }
  hub.connection.allowReconnect();
  if (hub.reauth.takeOwedUnreadCounts()) {
    const isMounted = () => !hub.reauth.isStopped();
    void loadUnreadCounts(hub, isMounted).then((mounted) => {
      if (mounted) hub.connection.connect();
    });
  } else {
    setTimeout(() => hub.connection.connect(), 0);
  }
  try {
    const me = await getMe();
    if (isAnotherAccount(signedIn.before, asObject(me).userId)) {
      await startAfresh(hub, signedIn.email, options);
      return;
    }
    hub.profile.show(me);
    const userId: unknown = asObject(me).userId;
    if (isUserId(userId)) await loadMyAvatar(hub, userId);
  } catch {
    // the profile and the avatar stay as they were
  }
  void hub.roster.refresh();
  announceUpdate();
}

async function closeOtherWindows(): Promise<void> {
  try {
    const others = (await allWindows()).filter((window) => window.label !== "main");
    await Promise.all(others.map((window) => destroyWindow(window).catch(() => undefined)));
  } catch {
    // no list: nothing closed
  }
}

// Another account: nothing of the first one stays. Its windows close, its unread counts, cached
// messages and avatar leave the settings, its pending history is written, and the view is made
// anew, which signs the new account in from the start.
async function startAfresh(hub: MainWindowHub, email: string, options: ReauthOptions) {
  hub.connection.forbidReconnect();
  await closeOtherWindows();
  hub.settings.update((settings) => ({
    ...settings,
    profile: {
      ...settings.profile,
      unreadCounts: {},
      cachedMessages: {},
      cachedAvatarDataUrl: "",
      lastLoginEmail: email,
    },
  }));
  try {
    localStorage.setItem(LAST_EMAIL_KEY, email);
  } catch {
    // not kept
  }
  await Promise.all([
    hub.settings.saveNow().catch((err: unknown) => console.error("saveSettings failed", err)),
    hub.history.flushAll().catch(() => undefined),
  ]);
  announceUpdate();
  if (options.onAccountChange) options.onAccountChange();
  else hub.onLogout();
}
