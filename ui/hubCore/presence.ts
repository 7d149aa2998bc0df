// Everybody's presence as the main window knows it. Each update goes to `current()` at once and
// waits; at the next animation frame all waiting entries go to the view in one state update, in
// arrival order, the last one of a user winning. The view's map is set only from here.
import {
  EMPTY_PRESENCE,
  type PresenceDraft,
  type PresenceInfo,
  type PresenceMap,
  presenceDraft,
  withPresenceEntries,
} from "../buddies";
import { onNextFrame } from "./nextFrame";
import type { MainWindowSetters } from "./view";

// How long waiting entries wait when no animation frame comes.
export const PRESENCE_FALLBACK_MS = 100;

export interface Presence {
  // The view's map with the waiting entries on top.
  current(): PresenceMap;
  queue(userId: number, entry: PresenceInfo): void;
  // The waiting entries to the view now.
  flush(): void;
  // A snapshot in place of the whole map; the waiting entries go first, so that it replaces them.
  replaceAll(map: PresenceMap): void;
  // The start-up's first load: the view's map, with the entries still waiting on top.
  showLoaded(map: PresenceMap): void;
  // The view has gone: the waiting entries are dropped, and no snapshot is taken any more.
  stop(): void;
  isStopped(): boolean;
}

export function createPresence(set: Pick<MainWindowSetters, "setPresence">): Presence {
  // The map the view was last given.
  let shown: PresenceMap = EMPTY_PRESENCE;
  let current: PresenceMap = EMPTY_PRESENCE;
  // User id -> the newest entry the view does not have yet.
  const waiting = new Map<number, PresenceInfo>();
  // The map in `current` while entries wait; made for this batch, so later frames write into it.
  let draft: PresenceDraft | null = null;
  // The map the draft was copied from, when the draft holds every waiting entry.
  let base: PresenceMap | null = null;
  let cancel: (() => void) | null = null;
  let stopped = false;

  function show(map: PresenceMap): void {
    shown = map;
    set.setPresence(map);
  }

  // `current` after the view changed: its map, with the entries that still wait on top.
  function follow(map: PresenceMap): void {
    draft = waiting.size === 0 ? null : withPresenceEntries(map, waiting);
    base = draft === null ? null : map;
    current = draft ?? map;
  }

  function dropWaiting(): void {
    cancel?.();
    cancel = null;
    waiting.clear();
    draft = null;
    base = null;
  }

  function flush(): void {
    cancel?.();
    cancel = null;
    if (waiting.size === 0) return;
    const entries = [...waiting];
    // The draft is the new map when the view has not changed since it was made.
    const next = draft !== null && shown === base ? draft : withPresenceEntries(shown, entries);
    waiting.clear();
    draft = null;
    base = null;
    show(next);
    console.log("[Desktop] Full presence state:", current);
    current = next;
  }

  return {
    current: () => current,
    queue(userId, entry) {
      if (draft === null || current !== draft) {
        base = waiting.size === 0 ? current : null;
        draft = presenceDraft(current);
        current = draft;
      }
      draft.put(userId, entry);
      waiting.set(userId, entry);
      cancel ??= onNextFrame(flush, PRESENCE_FALLBACK_MS);
    },
    flush,
    replaceAll(map) {
      flush();
      current = map;
      show(map);
    },
    showLoaded(map) {
      show(map);
      follow(map);
    },
    stop() {
      stopped = true;
      dropWaiting();
    },
    isStopped: () => stopped,
  };
}
