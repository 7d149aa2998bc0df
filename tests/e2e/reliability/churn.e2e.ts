import { describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { runChurn } from "./churn";

// bench/soak runs it with 1,000 rounds of each kind.
const ROUNDS = 200;

describe("chat and group windows closed moments after they open, while sounds play", () => {
  const running = sharedServiceAndDisplay();

  it(`leaves the main window answering after each of ${ROUNDS} rounds of each kind`, async () => {
    const figures = await runChurn({
      display: running.display,
      service: running.service,
      rounds: { chat: ROUNDS, group: ROUNDS },
      log: console.log,
    });
    console.log(JSON.stringify(figures));
    expect(figures.freeze).toBeUndefined();
    expect(figures.rounds).toEqual({ chat: ROUNDS, group: ROUNDS });
    expect(figures.messages + figures.nudges + figures.groupMessages).toBeGreaterThan(ROUNDS);
  }, 900_000);
});
