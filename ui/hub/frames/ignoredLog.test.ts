import { describe, expect, it } from "vitest";

import { createIgnoredLog, IGNORED_LINES_PER_WINDOW, IGNORED_WINDOW_MS } from "./ignoredLog";

describe("the log of dropped frames", () => {
  it("writes a few lines per window and then how many it left out", () => {
    const lines: string[] = [];
    let now = 1_000;
    const log = createIgnoredLog(
      (line) => lines.push(line),
      () => now,
    );

    for (let i = 0; i < 1_000; i++) log(`bad ${i}`);
    expect(lines).toEqual(
      Array.from(
        { length: IGNORED_LINES_PER_WINDOW },
        (_, i) => `[WebSocket] Ignored frame: bad ${i}`,
      ),
    );

    now += IGNORED_WINDOW_MS;
    log("next window");
    expect(lines.slice(IGNORED_LINES_PER_WINDOW)).toEqual([
      `[WebSocket] Ignored ${1_000 - IGNORED_LINES_PER_WINDOW} more frames`,
      "[WebSocket] Ignored frame: next window",
    ]);

    // A quiet window has nothing to add.
    now += 10 * IGNORED_WINDOW_MS;
    log("later");
    expect(lines.at(-1)).toBe("[WebSocket] Ignored frame: later");
    expect(lines).toHaveLength(IGNORED_LINES_PER_WINDOW + 3);
  });
});
