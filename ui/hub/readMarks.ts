// A buddy's unread count back to 0: in the list at once, and in the settings file at once.
import type { MainWindowHub, UnreadCounts } from "../hubCore";
import { isPlainObject } from "../contract";

type ReadMarkHub = Pick<MainWindowHub, "set" | "settings">;

// The view keeps its map when there is nothing to clear.
export function withoutUnread(counts: UnreadCounts, buddyUserId: number): UnreadCounts {
  const key = String(buddyUserId);
  if (!isPlainObject(counts) || !counts[key]) return counts;
  return { ...counts, [key]: 0 };
}

// The file is written also when the count was 0 already; a failed write is ignored.
export function clearUnreadCount(hub: ReadMarkHub, buddyUserId: number): void {
  hub.set.setUnreadCounts((counts) => withoutUnread(counts, buddyUserId));
  hub.settings.update((settings) => {
    const stored: unknown = settings.profile.unreadCounts;
    const counts = isPlainObject(stored) ? (stored as UnreadCounts) : {};
    return {
      ...settings,
      profile: { ...settings.profile, unreadCounts: { ...counts, [String(buddyUserId)]: 0 } },
    };
  });
  hub.settings.saveNow().catch(() => undefined);
}
