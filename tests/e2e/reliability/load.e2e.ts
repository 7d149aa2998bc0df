import { describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { runLoad } from "./load";

// A short run; bench/soak runs it with 10,000 messages.
const MESSAGES = 500;

describe("two clients exchanging messages while their presence changes", () => {
  const running = sharedServiceAndDisplay();

  it(`keeps each of ${MESSAGES} messages once and in order on both sides`, async () => {
    const figures = await runLoad({
      display: running.display,
      service: running.service,
      messages: MESSAGES,
      log: console.log,
    });
    console.log(JSON.stringify({ ...figures, missing: figures.missing.length }));
    expect(figures.messages).toBe(MESSAGES);
    expect(figures.typed).toBeGreaterThan(0);
    expect(figures.storedTwice).toBe(0);
    expect(figures.misordered).toEqual([]);
    expect(figures.duplicated).toEqual([]);
    expect(figures.missing).toEqual([]);
    for (const count of figures.unread) {
      expect({ side: count.side, counts: [count.client, count.service] }).toEqual({
        side: count.side,
        counts: count.expected,
      });
    }
    for (const shown of figures.presence) expect(shown.shown).toContain(`(${shown.expected})`);
  }, 600_000);
});
