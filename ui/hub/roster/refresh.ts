// Loading the buddies, the pending requests and (at start-up) everybody's presence.
import {
  clearError,
  FIRST_RECONNECT_DELAY_MS,
  MAX_RECONNECT_DELAY_MS,
  type MainWindowHub,
  REFRESH_DELAY_MS,
  showError,
} from "../../hubCore";
import { presenceRequest } from "../presenceRequest";
import { listBuddies, listPending, type PendingRequest, serviceFailureOf } from "../../service";
import { presenceMapFromSnapshot } from "../../buddies";

type RefreshHub = Pick<MainWindowHub, "set" | "refs" | "onLogout" | "connection">;

// A reply that is not a list shows as an empty one; entries are kept as they came.
const listOf = <T>(reply: unknown): T[] => (Array.isArray(reply) ? (reply as T[]) : []);

async function loadInitialData(hub: RefreshHub): Promise<PendingRequest[]> {
  const { set } = hub;
  const loadPresence = await presenceRequest();
  const [buddies, pending, snapshot] = await Promise.all([
    listBuddies(),
    listPending(),
    loadPresence(),
  ]);
  const presence = presenceMapFromSnapshot(snapshot);
  const pendingList = listOf<PendingRequest>(pending);
  set.setPresence(presence);
  set.setBuddies(listOf(buddies));
  set.setPending(pendingList);
  console.log(
    "[MainWindow] Loaded initial data: buddies, pending, presence for",
    listOf(snapshot).length,
    "users",
  );
  return pendingList;
}

// Never fails: the new pending list, or an empty one when the refresh failed.
export async function refreshData(hub: RefreshHub): Promise<PendingRequest[]> {
  const { set } = hub;
  clearError(hub);
  set.setLoading(true);
  try {
    const [buddies, pending] = await Promise.all([listBuddies(), listPending()]);
    const pendingList = listOf<PendingRequest>(pending);
    set.setBuddies(listOf(buddies));
    set.setPending(pendingList);
    return pendingList;
  } catch (err) {
    showError(hub, err, { actionKey: "actions.fetchBuddyList" });
    return [];
  } finally {
    set.setLoading(false);
  }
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
  clearError(hub);
  set.setLoading(true);
  let delay = FIRST_RECONNECT_DELAY_MS;
  let waited = false;
  try {
    for (;;) {
      try {
        await loadInitialData(hub);
        if (!isMounted()) return "left";
        clearError(hub);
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
        showError(hub, err, { actionKey: "actions.fetchBuddyList" });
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

// A refresh in 250 ms; requests meanwhile join it, and requests during the refresh it started
// give exactly one more.
export function refreshBuddiesSoon(hub: RefreshHub): void {
  const { refs } = hub;
  if (refs.refreshInFlightRef.current) {
    refs.refreshAgainRef.current = true;
    return;
  }
  if (refs.refreshTimerRef.current !== null) return;
  refs.refreshTimerRef.current = setTimeout(() => {
    refs.refreshTimerRef.current = null;
    const running = refreshData(hub);
    refs.refreshInFlightRef.current = running;
    void running.then(() => {
      // The teardown may have let go of it meanwhile.
      if (refs.refreshInFlightRef.current !== running) return;
      refs.refreshInFlightRef.current = null;
      if (refs.refreshAgainRef.current) {
        refs.refreshAgainRef.current = false;
        refreshBuddiesSoon(hub);
      }
    });
  }, REFRESH_DELAY_MS);
}
