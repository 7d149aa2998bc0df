// Loading the buddies, the pending requests and (at start-up) everybody's presence.
import { importSharedEntryLazily } from "../foundation";
import { clearError, disconnect, type MainWindowHub, REFRESH_DELAY_MS, showError } from "../hub";
import { getAllPresence, listBuddies, listPending, type PendingRequest } from "../service";
import { presenceMapFromSnapshot } from "./presenceMap";

type RefreshHub = Pick<MainWindowHub, "set" | "refs" | "onLogout">;

type PresenceRequest = () => Promise<unknown>;

// The snapshot request as the shared entry hands it out (the same function the service folder has).
async function presenceRequest(): Promise<PresenceRequest> {
  const shared: object = await importSharedEntryLazily();
  const found: unknown = (shared as { getAllPresence?: unknown }).getAllPresence;
  return typeof found === "function" ? (found as PresenceRequest) : getAllPresence;
}

// A reply that is not a list shows as an empty one; entries are kept as they came.
const listOf = <T>(reply: unknown): T[] => (Array.isArray(reply) ? (reply as T[]) : []);

// Never fails: the new pending list, or an empty one when the refresh failed. A failed initial
// refresh signs the user out.
export async function refreshData(
  hub: RefreshHub,
  { initial = false }: { initial?: boolean } = {},
): Promise<PendingRequest[]> {
  const { set } = hub;
  clearError(hub);
  set.setLoading(true);
  try {
    if (initial) {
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
    const [buddies, pending] = await Promise.all([listBuddies(), listPending()]);
    const pendingList = listOf<PendingRequest>(pending);
    set.setBuddies(listOf(buddies));
    set.setPending(pendingList);
    return pendingList;
  } catch (err) {
    if (initial) {
      console.error("[MainWindow] Initial refresh failed, logging out:", err);
      disconnect(hub, "initial refresh failed");
      hub.onLogout();
    } else {
      showError(hub, err, { actionKey: "actions.fetchBuddyList" });
    }
    return [];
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
