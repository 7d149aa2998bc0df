import { describe, expect, it } from "vitest";

import { visibleRange } from "./visibleRange";

describe("visibleRange", () => {
  it.each([
    // scrollTop, viewportHeight, rowHeight, count, overscan -> start, end
    { case: "no rows", at: [0, 300, 30, 0, 5], range: [0, 0] },
    { case: "fewer rows than fit", at: [0, 300, 30, 4, 5], range: [0, 4] },
    { case: "the top of a long list", at: [0, 300, 30, 5000, 5], range: [0, 15] },
    { case: "scrolled by whole rows", at: [3000, 300, 30, 5000, 5], range: [95, 115] },
    { case: "a row cut at the top and the bottom", at: [3015, 300, 30, 5000, 5], range: [95, 116] },
    { case: "no overscan", at: [3015, 300, 30, 5000, 0], range: [100, 111] },
    { case: "the bottom", at: [149_700, 300, 30, 5000, 5], range: [4985, 5000] },
    { case: "past the end, after a filter", at: [90_000, 300, 30, 20, 5], range: [5, 20] },
    { case: "a negative scroll (elastic)", at: [-40, 300, 30, 5000, 5], range: [0, 15] },
    { case: "fractional row height", at: [0, 100, 30.5, 5000, 0], range: [0, 4] },
    { case: "no height yet", at: [0, 0, 30, 5000, 5], range: [0, 6] },
  ])("$case", ({ at, range }) => {
    const [scrollTop = 0, viewportHeight = 0, rowHeight = 0, count = 0, overscan = 0] = at;
    const { start, end } = visibleRange({ scrollTop, viewportHeight, rowHeight, count, overscan });
    expect([start, end]).toEqual(range);
  });
});
