// A refused session opens the re-authentication dialog instead of the sign-in screen; the
// socket is closed and no reconnect follows until the user has signed in again (reauth.ts).
import { LAST_EMAIL_KEY, type Settings } from "../foundation";
import type { MainWindowHub } from "../hubCore";
import { asObject, asText } from "../contract";

// The reasons the client itself gives: "http 401 " and the path of the request.
const CLIENT_REASON = /^http 401 \/[\w\-.~%/?=&+:@!$'()*,;]{0,1000}$/;

// The reason line for an "auth:required" payload; null for a text the client never sends, which
// another window's page could only have made up.
export function authRequiredReason(payload: unknown): string | null {
  const reason = asText(asObject(payload).reason);
  if (reason === "") return "auth required";
  return CLIENT_REASON.test(reason) ? reason : null;
}

// The last signed-in address of the settings, else the one the sign-in screen kept, else "".
export function rememberedEmail(settings: Settings): string {
  try {
    const stored = asText(settings.profile.lastLoginEmail).trim();
    if (stored !== "") return stored;
  } catch {
    // counts as empty
  }
  try {
    return (localStorage.getItem(LAST_EMAIL_KEY) ?? "").trim();
  } catch {
    return "";
  }
}

export function requireReauth(hub: MainWindowHub, reason: string): void {
  const { refs, set } = hub;
  if (refs.reauthOpenRef.current) return;
  refs.reconnectAllowedRef.current = false;
  if (refs.reconnectTimerRef.current !== null) clearTimeout(refs.reconnectTimerRef.current);
  refs.reconnectTimerRef.current = null;
  // The socket stays current until its close event, which counts one failure and, with
  // reconnecting forbidden, schedules nothing.
  try {
    refs.socketRef.current?.close();
  } catch {
    // gone already
  }
  set.setReauthReason(reason);
  refs.reauthLastErrorRef.current = null;
  set.setReauthError("");
  set.setReauthPassword("");
  const remembered = rememberedEmail(refs.settingsRef.current);
  set.setReauthEmail((typed) => (typed === "" ? remembered : typed));
  set.setReauthOpen(true);
}
