// A refused session opens the re-authentication dialog instead of the sign-in screen; the
// socket is closed and no reconnect follows until the user has signed in again (reauth.ts).
import { LAST_EMAIL_KEY, MAIN_WINDOW_LABEL, type Settings } from "../foundation";
import type { MainWindowHub } from "../hubCore";
import { asObject, asText, type HeardPayload } from "../contract";

type ReauthHub = Pick<MainWindowHub, "reauth" | "connection" | "settings">;

const HTTP_401 = "http 401";
// The service's routes that a page requests with the session token, by their first step.
const SERVICE_ROUTES = new Set([
  "attachments",
  "avatars",
  "buddies",
  "me",
  "messages",
  "presence",
  "push",
  "users",
]);

// Another window's reason, in a form that holds no text that window chose: "http 401" and the
// service route it names, or "http 401" alone. Every 401 a window meets still opens the dialog,
// whatever the id in its path (a chat window announces an attachment's id unencoded).
function otherWindowsReason(reason: string): string | null {
  if (!reason.startsWith(`${HTTP_401} /`)) return null;
  const route = /^[^/?#]*/.exec(reason.slice(HTTP_401.length + 2))?.[0] ?? "";
  return SERVICE_ROUTES.has(route) ? `${HTTP_401} /${route}` : HTTP_401;
}

// The reason line for an "auth:required" payload from the window `sender` (the label the host
// stamped); null for a text the client never sends. The main window's own reasons are shown as
// its request layer gave them; another window's page could have been taken over, so the dialog
// never shows words it chose.
export function authRequiredReason(payload: unknown, sender: string | null): string | null {
  const heard: HeardPayload<"auth:required"> = asObject(payload);
  const reason = asText(heard.reason);
  if (reason === "") return "auth required";
  return sender === MAIN_WINDOW_LABEL ? reason : otherWindowsReason(reason);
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

// Nothing changes while the dialog is open.
export function requireReauth(hub: ReauthHub, reason: string): void {
  if (hub.reauth.isOpen()) return;
  // The socket stays current until its close event, which counts one failure and, with
  // reconnecting forbidden, schedules nothing.
  hub.connection.suspend();
  hub.reauth.open(reason, rememberedEmail(hub.settings.current()));
}
