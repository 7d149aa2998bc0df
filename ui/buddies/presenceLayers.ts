// Presence maps that share their bulk: a changed map holds only the entries changed since the
// last fold, over the same untouched base. A copy of 5,000 entries per change would cost
// milliseconds at every drawn frame of presence updates; this costs the changed entries.
import type { PresenceInfo, PresenceMap } from "./presenceMap";

// More changed entries than this are folded into a new base at the next change.
export const PRESENCE_LAYER_LIMIT = 256;

class LayeredPresence implements ReadonlyMap<number, PresenceInfo> {
  readonly [Symbol.toStringTag] = "Map";

  constructor(
    readonly base: PresenceMap,
    readonly top: Map<number, PresenceInfo>,
    private count: number,
  ) {}

  get size(): number {
    return this.count;
  }

  get(userId: number): PresenceInfo | undefined {
    return this.top.get(userId) ?? this.base.get(userId);
  }

  has(userId: number): boolean {
    return this.top.has(userId) || this.base.has(userId);
  }

  // Only while the map is a draft that nobody else has seen.
  put(userId: number, entry: PresenceInfo): void {
    if (!this.has(userId)) this.count += 1;
    this.top.set(userId, entry);
  }

  // The order of a Map that had every change set into it: known users where they were, new
  // ones after them in the order they came.
  *entries(): MapIterator<[number, PresenceInfo]> {
    for (const [userId, entry] of this.base) yield [userId, this.top.get(userId) ?? entry];
    for (const [userId, entry] of this.top) if (!this.base.has(userId)) yield [userId, entry];
  }

  [Symbol.iterator](): MapIterator<[number, PresenceInfo]> {
    return this.entries();
  }

  *keys(): MapIterator<number> {
    for (const [userId] of this.entries()) yield userId;
  }

  *values(): MapIterator<PresenceInfo> {
    for (const [, entry] of this.entries()) yield entry;
  }

  forEach(
    each: (entry: PresenceInfo, userId: number, map: ReadonlyMap<number, PresenceInfo>) => void,
    thisArg?: unknown,
  ): void {
    for (const [userId, entry] of this.entries()) each.call(thisArg, entry, userId, this);
  }
}

// A new map with `from`'s entries, which `put` may change until it is handed on; `from` stays
// as it is.
export function presenceDraft(from: PresenceMap): LayeredPresence {
  if (from instanceof LayeredPresence && from.top.size <= PRESENCE_LAYER_LIMIT) {
    return new LayeredPresence(from.base, new Map(from.top), from.size);
  }
  return new LayeredPresence(new Map(from), new Map(), from.size);
}

export function withPresenceEntries(
  map: PresenceMap,
  entries: Iterable<[number, PresenceInfo]>,
): LayeredPresence {
  const next = presenceDraft(map);
  for (const [userId, entry] of entries) next.put(userId, entry);
  return next;
}

export type { LayeredPresence as PresenceDraft };
