// The first load after start-up: the buddies, the pending requests and everybody's presence.
// The later refreshes are the roster's (ui/hubCore/roster.ts).
import {
  FIRST_RECONNECT_DELAY_MS,
  listOf,
  MAX_RECONNECT_DELAY_MS,
  type MainWindowHub,
} from "../../hubCore";
import { presenceRequest } from "../presenceRequest";
import { listBuddies, listPending, type PendingRequest, serviceFailureOf } from "../../service";
import { presenceMapFromSnapshot } from "../../buddies";

type RefreshHub = Pick<
  MainWindowHub,
  "set" | "onLogout" | "connection" | "roster" | "presence" | "notices"
>;

async function loadInitialData(hub: RefreshHub): Promise<PendingRequest[]> {
  const loadPresence = await presenceRequest();
  const [buddies, pending, snapshot] = await Promise.all([
    listBuddies(),
    listPending(),
    loadPresence(),
  ]);
  const presence = presenceMapFromSnapshot(snapshot);
  const pendingList = listOf<PendingRequest>(pending);
  hub.presence.showLoaded(presence);
  hub.roster.show(listOf(buddies), pendingList);
  console.log(
    "[MainWindow] Loaded initial data: buddies, pending, presence for",
    listOf(snapshot).length,
    "users",
  );
  return pendingList;
}

// How the start-up's refresh ended; "left" when the view went away meanwhile.
export type StartupRefresh =
  "loaded" | "loaded after waiting" | "token refused" | "signed out" | "left";

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// The first refresh after start-up: buddies, pending requests and everybody's presence. A
// service that is away (no answer, or a 5xx one) is asked again on the reconnect delays, with
// the reason in the banner and "Loading…" shown meanwhile; a refused token is left to the
// re-authentication that the request layer's 401 announced; any other failure signs the user out.
export async function refreshAtStartup(
  hub: RefreshHub,
  isMounted: () => boolean,
): Promise<StartupRefresh> {
  const { set } = hub;
  hub.notices.clearError();
  set.setLoading(true);
  let delay = FIRST_RECONNECT_DELAY_MS;
  let waited = false;
  try {
    for (;;) {
      try {
        await loadInitialData(hub);
        if (!isMounted()) return "left";
        hub.notices.clearError();
        return waited ? "loaded after waiting" : "loaded";
      } catch (err) {
        if (!isMounted()) return "left";
        const failure = serviceFailureOf(err);
        if (failure === "token refused") {
          console.warn("[MainWindow] Initial refresh: the session was refused:", err);
          return "token refused";
        }
        if (failure === "answered") {
          console.error("[MainWindow] Initial refresh failed, logging out:", err);
          hub.connection.disconnect("initial refresh failed");
          hub.onLogout();
          return "signed out";
        }
        console.warn(`[MainWindow] Initial refresh failed, trying again in ${delay} ms:`, err);
        hub.notices.showError(err, { actionKey: "actions.fetchBuddyList" });
      }
      await pause(delay);
      if (!isMounted()) return "left";
      waited = true;
      delay = Math.min(delay * 2, MAX_RECONNECT_DELAY_MS);
    }
  } finally {
    set.setLoading(false);
  }
}
