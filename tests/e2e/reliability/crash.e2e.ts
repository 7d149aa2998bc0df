import { describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { runCrashLoop } from "./crash";

// A short run of the kill loop; bench/soak runs it with 200 kills.
const KILLS = 10;

describe("the host killed with SIGKILL while messages arrive and settings change", () => {
  const running = sharedServiceAndDisplay();

  it(`keeps every file whole and every acknowledged message, ${KILLS} kills`, async () => {
    const figures = await runCrashLoop({
      display: running.display,
      service: running.service,
      kills: KILLS,
      log: console.log,
    });
    console.log(JSON.stringify({ ...figures, lostInWindow: figures.lostInWindow.length }));
    expect(figures.kills).toBe(KILLS);
    expect(figures.brokenFiles).toEqual([]);
    expect(figures.vanished).toEqual([]);
    // A message is acknowledged only once its day file is written, so none may be missing, not
    // even one acknowledged just before the kill.
    expect(figures.lostInWindow).toEqual([]);
    expect(figures.lostWhileWriting).toEqual([]);
    expect(figures.lostOutsideWindow).toEqual([]);
    expect(figures.acknowledged).toBeGreaterThan(KILLS * 5);
  }, 600_000);
});
