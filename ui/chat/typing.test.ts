import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createTypingIndicator, createTypingNotifier } from "./typing";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

// Each notice sent, with the time it went, in ms from the start.
function recordNotices() {
  const start = Date.now();
  const sent: [ms: number, isTyping: boolean][] = [];
  const notifier = createTypingNotifier((isTyping) => sent.push([Date.now() - start, isTyping]));
  return { notifier, sent };
}

describe("the own typing notice", () => {
  it("three keystrokes within a second: on once, off 1,200 ms after the last", () => {
    const { notifier, sent } = recordNotices();
    notifier.noteChange();
    vi.advanceTimersByTime(400);
    notifier.noteChange();
    vi.advanceTimersByTime(400);
    notifier.noteChange();
    vi.advanceTimersByTime(1_199);
    expect(sent).toEqual([[0, true]]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([
      [0, true],
      [2_000, false],
    ]);
    vi.advanceTimersByTime(10_000);
    expect(sent).toHaveLength(2);
    expect(notifier.active).toBe(false);
  });

  it("typing without a pause for 6 s repeats at 2.5 and 5 s", () => {
    const { notifier, sent } = recordNotices();
    for (let ms = 0; ms <= 6_000; ms += 200) {
      notifier.noteChange();
      vi.advanceTimersByTime(200);
    }
    vi.advanceTimersByTime(1_200);
    expect(sent).toEqual([
      [0, true],
      [2_500, true],
      [5_000, true],
      [7_200, false],
    ]);
  });

  it("stop ends the notice at once, and only once", () => {
    const { notifier, sent } = recordNotices();
    notifier.stop();
    expect(sent).toEqual([]);
    notifier.noteChange();
    vi.advanceTimersByTime(300);
    notifier.stop();
    notifier.stop();
    vi.advanceTimersByTime(5_000);
    expect(sent).toEqual([
      [0, true],
      [300, false],
    ]);
  });

  it("starts afresh after it ended", () => {
    const { notifier, sent } = recordNotices();
    notifier.noteChange();
    vi.advanceTimersByTime(1_200);
    notifier.noteChange();
    vi.advanceTimersByTime(2_500);
    expect(sent).toEqual([
      [0, true],
      [1_200, false],
      [1_200, true],
      [2_400, false],
    ]);
  });
});

describe("the buddy's typing row", () => {
  function recordRow() {
    const shown: boolean[] = [];
    const indicator = createTypingIndicator((visible) => shown.push(visible));
    return { indicator, shown, last: () => shown.at(-1) };
  }

  it("hides 7,000 ms after the last notice that said typing", () => {
    const { indicator, last } = recordRow();
    indicator.update(true);
    vi.advanceTimersByTime(5_000);
    indicator.update(true);
    vi.advanceTimersByTime(6_999);
    expect(last()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(last()).toBe(false);
  });

  it("hides at once on a notice that typing ended, or on a message", () => {
    const { indicator, shown } = recordRow();
    indicator.update(true);
    indicator.update(false);
    indicator.update(true);
    indicator.hide();
    vi.advanceTimersByTime(10_000);
    expect(shown).toEqual([true, false, true, false]);
  });

  it("leaves no timer behind when disposed", () => {
    const { indicator, shown } = recordRow();
    indicator.update(true);
    indicator.dispose();
    vi.advanceTimersByTime(10_000);
    expect(shown).toEqual([true]);
  });
});
