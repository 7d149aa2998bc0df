// Small text helpers of the group windows.
import { formatClock, isolate, type Translate } from "../foundation";

// A translated text, or the fixed English one when the translation is empty.
export function textOr(t: Translate, key: string, fallback: string): string {
  return t(key) || fallback;
}

// Hour and minute on the 24-hour clock, in the web view's own locale.
export function formatShortTime(ts: number | undefined, locale?: string): string {
  if (!ts) return "";
  try {
    return formatClock(ts, locale);
  } catch {
    return "";
  }
}

export function participantCountText(count: number): string {
  return `${count} ${count === 1 ? "participant" : "participants"}`;
}

// Each name marked as an isolate (IsolatedText draws it).
export function participantNamesText(names: readonly string[]): string {
  return names.length === 0 ? "..." : names.map(isolate).join(", ");
}

// The picker's status line under the buddy list.
export function selectionStatusText(t: Translate, count: number): string {
  if (count === 0) return textOr(t, "groupChat.selectBuddies", "Select buddies to invite");
  if (count === 1) return "Select at least 2 buddies for a group chat";
  return `${count} buddies selected`;
}
