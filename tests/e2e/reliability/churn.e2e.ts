import { describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { runChurn } from "./churn";

// The freeze it looks for came in about 3 of 100 quick rounds; 100 of each kind find it nearly
// always. bench/soak runs it with 1,000 rounds of each kind.
const ROUNDS = 100;
// On a busy two-core machine a round takes up to five seconds.
const CHURN_TIME_LIMIT_MS = 30 * 60_000;

describe("chat and group windows closed moments after they open, while sounds play", () => {
  const running = sharedServiceAndDisplay();

  it(
    `leaves the main window answering after each of ${ROUNDS} rounds of each kind`,
    async () => {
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
    },
    CHURN_TIME_LIMIT_MS,
  );
});
