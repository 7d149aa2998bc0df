// The unread counts of the service, asked for once a session, right before the connection opens:
// by the start-up, or, when the start-up's first data load found the session refused, by the
// re-authentication that signs it in again.
import { getUnreadCounts } from "../service";
import type { MainWindowHub, UnreadCounts } from "../hubCore";
import { asObject } from "../contract";

type CountsHub = Pick<MainWindowHub, "set" | "settings">;

// A failure is logged and changes nothing; false when the view went away meanwhile.
export async function loadUnreadCounts(hub: CountsHub, isMounted: () => boolean) {
  try {
    const reply = await getUnreadCounts();
    if (!isMounted()) return false;
    const counts = asObject(reply).unreadCounts;
    if (typeof counts === "object" && counts !== null && Object.keys(counts).length > 0) {
      const map = counts as UnreadCounts;
      hub.set.setUnreadCounts(map);
      hub.settings.update((settings) => ({
        ...settings,
        profile: { ...settings.profile, unreadCounts: map },
      }));
      hub.settings.saveNow().catch((err: unknown) => console.error("saveSettings failed", err));
      console.log("[MainWindow] Initial unread counts:", map);
    }
  } catch (err) {
    console.error("[MainWindow] Failed to fetch unread counts:", err);
  }
  return isMounted();
}
