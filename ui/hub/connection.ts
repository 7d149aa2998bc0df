// What the main window does when its connection speaks: an opened connection reports the own
// presence and loads everybody's; frames go to the dispatch; a refused token opens the
// re-authentication; a service that does not answer shows in the banner (outage.ts).
import { presenceMapFromSnapshot } from "../buddies";
import type { ConnectionEvents, MainWindowHub } from "../hubCore";
import { dispatchFrame } from "./frames/dispatch";
import { presenceRequest } from "./presenceRequest";
import { requireReauth } from "./reauthPrompt";

// Everybody's presence, replacing the whole map; a failure changes nothing.
export async function loadPresenceSnapshot(hub: Pick<MainWindowHub, "presence">) {
  try {
    const list = await (await presenceRequest())();
    if (hub.presence.isStopped()) return;
    hub.presence.replaceAll(presenceMapFromSnapshot(list));
    const count = Array.isArray(list) ? list.length : 0;
    console.log("[Desktop] Loaded presence snapshot for", count, "buddies");
  } catch (err) {
    console.error("[Desktop] Failed to fetch presence snapshot:", err);
  }
}

// The connection's events for the main window whose hub `hubOf` gives.
export function connectionEventsOf(hubOf: () => MainWindowHub): ConnectionEvents {
  return {
    opened() {
      const hub = hubOf();
      hub.notices.clearNotConnected();
      hub.status.report();
      void loadPresenceSnapshot(hub);
    },
    frame: (text) => dispatchFrame(hubOf(), text),
    authClosed: (reason) => requireReauth(hubOf(), reason),
    notConnected: () => hubOf().notices.showNotConnected(),
    signOut: () => hubOf().onLogout(),
    held: () => hubOf().reauth.isOpen(),
  };
}
