// A conversation's history loaded while its chat window is being created, so that the window's
// request, which comes only once its page runs and listens, is answered without waiting for the
// service. A load is handed out once, only for the same limit and while it is fresh; a message
// heard for that buddy in between drops it, since the load may have missed it.
import type { HistoryBatch, HistoryStore } from "../history";

export const PREFETCH_FRESH_MS = 5_000;

interface Prefetch {
  limit: number;
  startedAt: number;
  batch: Promise<HistoryBatch>;
}

// By history store: the loads started for the chat windows being created.
const prefetches = new WeakMap<HistoryStore, Map<number, Prefetch>>();

function prefetchesOf(history: HistoryStore): Map<number, Prefetch> {
  let map = prefetches.get(history);
  if (!map) {
    map = new Map();
    prefetches.set(history, map);
  }
  return map;
}

const isFresh = (prefetch: Prefetch, now: number) =>
  now - prefetch.startedAt >= 0 && now - prefetch.startedAt < PREFETCH_FRESH_MS;

export function prefetchChatHistory(
  history: HistoryStore,
  buddyUserId: number,
  limit: number,
  now = Date.now(),
): void {
  const map = prefetchesOf(history);
  for (const [userId, prefetch] of map) if (!isFresh(prefetch, now)) map.delete(userId);
  const batch = history.loadChatHistory(buddyUserId, limit);
  // A failed load is only seen by the request that takes it.
  batch.catch(() => undefined);
  map.set(buddyUserId, { limit, startedAt: now, batch });
}

// The prefetched load for this request, or undefined when there is none to use.
export function takePrefetchedHistory(
  history: HistoryStore,
  buddyUserId: number,
  limit: number,
  now = Date.now(),
): Promise<HistoryBatch> | undefined {
  const map = prefetchesOf(history);
  const prefetch = map.get(buddyUserId);
  if (!prefetch) return undefined;
  map.delete(buddyUserId);
  return prefetch.limit === limit && isFresh(prefetch, now) ? prefetch.batch : undefined;
}

export function dropPrefetchedHistory(history: HistoryStore, buddyUserId: number): void {
  prefetchesOf(history).delete(buddyUserId);
}
