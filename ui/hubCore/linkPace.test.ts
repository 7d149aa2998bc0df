import { describe, expect, it } from "vitest";

import { createLinkPace, LINK_BURST, LINK_REFILL_MS } from "./linkPace";

const T0 = 1_000_000;

describe("the pace of links from a window", () => {
  it("lets a few through at once, then one each while, per window", () => {
    const pace = createLinkPace();
    const burst = Array.from({ length: LINK_BURST + 3 }, () => pace.take("chat-2", T0));
    expect(burst.filter(Boolean)).toHaveLength(LINK_BURST);
    expect(burst.slice(LINK_BURST)).toEqual([false, false, false]);
    // Another window has its own.
    expect(pace.take("chat-3", T0)).toBe(true);
    expect(pace.take("chat-2", T0 + LINK_REFILL_MS - 1)).toBe(false);
    expect(pace.take("chat-2", T0 + LINK_REFILL_MS)).toBe(true);
    expect(pace.take("chat-2", T0 + LINK_REFILL_MS)).toBe(false);
  });

  it("is full again after a quiet while, and no fuller", () => {
    const pace = createLinkPace();
    for (let i = 0; i < LINK_BURST; i += 1) pace.take("chat-2", T0);
    const later = T0 + 100 * LINK_REFILL_MS;
    const taken = Array.from({ length: LINK_BURST + 1 }, () => pace.take("chat-2", later));
    expect(taken.filter(Boolean)).toHaveLength(LINK_BURST);
  });

  it("lets a person's clicks through: a link every few seconds, now and then three at once", () => {
    const pace = createLinkPace();
    const clicks = Array.from({ length: 40 }, (_, i) => {
      const at = T0 + i * 3_000;
      return i % 10 === 0 ? [at, at + 300, at + 600] : [at];
    }).flat();
    expect(clicks.map((at) => pace.take("chat-2", at)).every(Boolean)).toBe(true);
  });
});
