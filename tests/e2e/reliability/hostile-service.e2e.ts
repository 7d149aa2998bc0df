import { describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { runHostileService } from "./hostile-service";

// A short run; bench/soak runs it with a 10 s flood and a 120 s storm.
const FLOOD_SECONDS = 3;
const STORM_MS = 20_000;

describe("a service that sends hostile frames and closes sockets at random", () => {
  const running = sharedServiceAndDisplay();

  it("keeps answering, shows nothing false and reconnects no faster than its delays", async () => {
    const f = await runHostileService({
      display: running.display,
      service: running.service,
      floodSeconds: FLOOD_SECONDS,
      stormMs: STORM_MS,
      log: console.log,
    });
    console.log(JSON.stringify(f));
    expect(f.malformedSent).toBeGreaterThan(0);
    expect(f.nestedSent).toBeGreaterThan(0);
    expect(f.hugeSent).toBeGreaterThan(0);
    expect(f.floodSent).toBeGreaterThan(0);
    expect(f.answered).toBe(true);
    expect(f.falseShown).toEqual([]);
    expect(f.storm.closes).toBeGreaterThan(0);
    expect(f.storm.early).toEqual([]);
    expect(f.storm.signedOut).toBe(false);
    expect(f.refusedRun.signedOut).toBe(true);
    expect(f.refusedRun.attemptsAfterSignOut).toBe(0);
  }, 600_000);
});
