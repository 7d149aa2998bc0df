// Presence updates drawn once per animation frame. Each frame's entry goes to `presenceRef` at
// once and waits here; at the next animation frame all waiting entries go to the view in one
// state update, in arrival order, the last one of a user winning.
import {
  type PresenceDraft,
  type PresenceInfo,
  type PresenceMap,
  presenceDraft,
  withPresenceEntries,
} from "../buddies";
import type { MainWindowHub, MainWindowRefs } from "../hubCore";
import { onNextFrame } from "./nextFrame";

// How long waiting entries wait when no animation frame comes.
export const PRESENCE_FALLBACK_MS = 100;

interface PresenceBatch {
  // User id -> the newest entry the view does not have yet.
  waiting: Map<number, PresenceInfo>;
  // The map in presenceRef while entries wait; made for this batch, so later frames write into it.
  draft: PresenceDraft | null;
  // The map the draft was copied from, when the draft holds every waiting entry.
  base: PresenceMap | null;
  cancel: (() => void) | null;
}

type BatchHub = Pick<MainWindowHub, "refs" | "set">;

// One batch per main window.
const batches = new WeakMap<MainWindowRefs, PresenceBatch>();

function batchOf(refs: MainWindowRefs): PresenceBatch {
  let batch = batches.get(refs);
  if (!batch) {
    batch = { waiting: new Map(), draft: null, base: null, cancel: null };
    batches.set(refs, batch);
  }
  return batch;
}

export function queuePresence(hub: BatchHub, userId: number, entry: PresenceInfo): void {
  const { refs } = hub;
  const batch = batchOf(refs);
  if (batch.draft === null || refs.presenceRef.current !== batch.draft) {
    batch.base = batch.waiting.size === 0 ? refs.presenceRef.current : null;
    batch.draft = presenceDraft(refs.presenceRef.current);
    refs.presenceRef.current = batch.draft;
  }
  batch.draft.put(userId, entry);
  batch.waiting.set(userId, entry);
  batch.cancel ??= onNextFrame(() => flushPresence(hub), PRESENCE_FALLBACK_MS);
}

// The waiting entries to the view now, computed from its latest value.
export function flushPresence(hub: BatchHub): void {
  const batch = batchOf(hub.refs);
  batch.cancel?.();
  batch.cancel = null;
  if (batch.waiting.size === 0) return;
  const entries = [...batch.waiting];
  const { draft, base } = batch;
  batch.waiting.clear();
  batch.draft = null;
  batch.base = null;
  // The draft is the new map when the view has not changed since it was made.
  hub.set.setPresence((latest) =>
    draft !== null && latest === base ? draft : withPresenceEntries(latest, entries),
  );
  console.log("[Desktop] Full presence state:", hub.refs.presenceRef.current);
}

// presenceRef after a render: the view's map, with the entries that still wait on top.
export function mirrorPresence(refs: MainWindowRefs, presence: PresenceMap): void {
  const batch = batchOf(refs);
  batch.draft = batch.waiting.size === 0 ? null : withPresenceEntries(presence, batch.waiting);
  batch.base = batch.draft === null ? null : presence;
  refs.presenceRef.current = batch.draft ?? presence;
}

export function dropWaitingPresence(refs: MainWindowRefs): void {
  const batch = batchOf(refs);
  batch.cancel?.();
  batch.cancel = null;
  batch.waiting.clear();
  batch.draft = null;
  batch.base = null;
}
