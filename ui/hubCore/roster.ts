// The buddy list's data: the buddies and the pending requests as the service last gave them, and
// their refreshes. A refresh asked for soon waits 250 ms; requests meanwhile join it, and requests
// while it runs give exactly one more.
import {
  type Buddy,
  type ErrorOptions,
  listBuddies,
  listPending,
  type PendingRequest,
} from "../service";
import { REFRESH_DELAY_MS } from "./constants";
import { keptTimeout } from "./timers";
import type { MainWindowSetters } from "./view";

// A reply that is not a list shows as an empty one; entries are kept as they came.
export const listOf = <T>(reply: unknown): T[] => (Array.isArray(reply) ? (reply as T[]) : []);

// User id -> buddy; a record whose id is not a number is left out.
export function buddiesById(buddies: readonly Buddy[]): Map<number, Buddy> {
  const map = new Map<number, Buddy>();
  for (const buddy of Array.isArray(buddies) ? buddies : []) {
    const id = Number((buddy as Partial<Buddy> | null)?.userId);
    if (Number.isFinite(id)) map.set(id, buddy);
  }
  return map;
}

export interface Roster {
  // The loaded lists, to the view.
  show(buddies: Buddy[], pending: PendingRequest[]): void;
  // Loads both lists again; never fails: the new pending list, or an empty one when it failed.
  refresh(): Promise<PendingRequest[]>;
  refreshSoon(): void;
  buddyById(userId: number): Buddy | undefined;
  // A waiting refresh, and the one more that a running one owes, are dropped.
  stop(): void;
  // For the tests: when the waiting refresh is due, null when none waits.
  inspect(): { refreshAt: number | null };
}

export interface RosterDeps {
  set: Pick<MainWindowSetters, "setBuddies" | "setPending" | "setLoading">;
  // The banner: cleared before a refresh, showing why one failed.
  clearError(): void;
  showError(err: unknown, opts: ErrorOptions): void;
}

export function createRoster({ set, clearError, showError }: RosterDeps): Roster {
  let byId = new Map<number, Buddy>();
  const waiting = keptTimeout();
  let running: Promise<PendingRequest[]> | null = null;
  let again = false;

  function show(buddies: Buddy[], pending: PendingRequest[]): void {
    set.setBuddies(buddies);
    byId = buddiesById(buddies);
    set.setPending(pending);
  }

  async function refresh(): Promise<PendingRequest[]> {
    clearError();
    set.setLoading(true);
    try {
      const [buddies, pending] = await Promise.all([listBuddies(), listPending()]);
      const pendingList = listOf<PendingRequest>(pending);
      show(listOf(buddies), pendingList);
      return pendingList;
    } catch (err) {
      showError(err, { actionKey: "actions.fetchBuddyList" });
      return [];
    } finally {
      set.setLoading(false);
    }
  }

  function refreshSoon(): void {
    if (running) {
      again = true;
      return;
    }
    if (waiting.dueAt() !== null) return;
    waiting.start(REFRESH_DELAY_MS, () => {
      const started = refresh();
      running = started;
      void started.then(() => {
        // A stop may have let go of it meanwhile.
        if (running !== started) return;
        running = null;
        if (again) {
          again = false;
          refreshSoon();
        }
      });
    });
  }

  return {
    show,
    refresh,
    refreshSoon,
    buddyById: (userId) => byId.get(userId),
    stop() {
      waiting.cancel();
      running = null;
      again = false;
    },
    inspect: () => ({ refreshAt: waiting.dueAt() }),
  };
}
