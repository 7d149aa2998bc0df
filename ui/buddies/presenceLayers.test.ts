import { describe, expect, it } from "vitest";

import type { PresenceInfo, PresenceMap } from "./presenceMap";
import { PRESENCE_LAYER_LIMIT, presenceDraft, withPresenceEntries } from "./presenceLayers";

const entry = (state: string): PresenceInfo => ({ state, note: "" });

// Everything a reader can see of a map, in its order.
function seen(map: PresenceMap) {
  const forEach: [number, PresenceInfo][] = [];
  map.forEach((value, key) => forEach.push([key, value]));
  return {
    size: map.size,
    entries: [...map],
    keys: [...map.keys()],
    values: [...map.values()],
    forEach,
  };
}

// A small deterministic sequence, so that a failure can be run again.
function* steps(count: number, users: number) {
  let seed = 7;
  for (let i = 0; i < count; i += 1) {
    seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
    yield { userId: seed % users, state: `s${i}` };
  }
}

describe("layered presence maps", () => {
  it.each([
    ["a few changes over a large base", 300, 5_000, 20],
    ["new users only, past the layer limit", 3 * PRESENCE_LAYER_LIMIT, 1_000_000, 0],
    ["the same few users again and again", 2_000, 12, 12],
  ])("read like a Map that had each change set into it: %s", (_case, count, users, known) => {
    const start = new Map<number, PresenceInfo>();
    for (let userId = 0; userId < known; userId += 1) start.set(userId, entry("first"));
    const model = new Map(start);
    let map: PresenceMap = start;
    const kept: [PresenceMap, ReturnType<typeof seen>][] = [];
    for (const [index, step] of [...steps(count, users)].entries()) {
      map = withPresenceEntries(map, [[step.userId, entry(step.state)]]);
      model.set(step.userId, entry(step.state));
      expect(map.get(step.userId)).toEqual(entry(step.state));
      expect(map.has(step.userId)).toBe(true);
      if (index % 97 === 0) kept.push([map, seen(map)]);
    }
    expect(seen(map)).toEqual(seen(model));
    expect(map.has(-1)).toBe(false);
    expect(map.get(-1)).toBeUndefined();
    // No later change reaches a map handed out before it.
    for (const [earlier, then] of kept) expect(seen(earlier)).toEqual(then);
    expect(seen(start).size).toBe(known);
  });

  it("a draft takes several changes and leaves the map it came from as it was", () => {
    const from = withPresenceEntries(new Map([[1, entry("away")]]), [[2, entry("busy")]]);
    const draft = presenceDraft(from);
    draft.put(2, entry("online"));
    draft.put(3, entry("away"));
    expect([...draft]).toEqual([
      [1, entry("away")],
      [2, entry("online")],
      [3, entry("away")],
    ]);
    expect([...from]).toEqual([
      [1, entry("away")],
      [2, entry("busy")],
    ]);
    expect(Object.prototype.toString.call(draft)).toBe("[object Map]");
  });
});
