import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createFlushSchedule, FLUSH_DELAY_MS } from "./flushSchedule";

const ME = 5;
const BUDDY = 7;
const DAY = "2024-03-14";
const OTHER_DAY = "2024-03-15";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

// A write that waits until the test lets it end, with the outcome given.
function heldWrites() {
  const started: string[] = [];
  const ends: ((written: boolean) => void)[] = [];
  const writeDay = vi.fn((_me: number, _buddy: number, day: string) => {
    started.push(day);
    return new Promise<boolean>((resolve) => ends.push(resolve));
  });
  const end = (written = true) => ends.shift()?.(written);
  return { started, writeDay, end };
}

describe("scheduleDayFlush", () => {
  it("writes FLUSH_DELAY_MS after the first change, once for the changes that follow it", async () => {
    const writeDay = vi.fn(() => Promise.resolve(true));
    const schedule = createFlushSchedule(writeDay);
    const first = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS - 100);
    const second = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    expect(second).toBe(first);
    await vi.advanceTimersByTimeAsync(99);
    expect(writeDay).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(writeDay).toHaveBeenCalledExactlyOnceWith(ME, BUDDY, DAY);
    expect(await first).toBe(true);
  });

  it("arms the next write with the first change after a write has started", async () => {
    const { writeDay, end } = heldWrites();
    const schedule = createFlushSchedule(writeDay);
    const first = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS);
    const second = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    expect(second).not.toBe(first);
    end(false);
    expect(await first).toBe(false);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS);
    expect(writeDay).toHaveBeenCalledTimes(2);
    end(true);
    expect(await second).toBe(true);
  });

  it("keeps a timer for each day", async () => {
    const writeDay = vi.fn(() => Promise.resolve(true));
    const schedule = createFlushSchedule(writeDay);
    void schedule.scheduleDayFlush(ME, BUDDY, DAY);
    await vi.advanceTimersByTimeAsync(100);
    void schedule.scheduleDayFlush(ME, BUDDY, OTHER_DAY);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS - 100);
    expect(writeDay.mock.calls).toEqual([[ME, BUDDY, DAY]]);
    await vi.advanceTimersByTimeAsync(100);
    expect(writeDay.mock.calls).toEqual([
      [ME, BUDDY, DAY],
      [ME, BUDDY, OTHER_DAY],
    ]);
  });
});

describe("flushDay", () => {
  it("starts a day's write once the one before it has ended", async () => {
    const { started, writeDay, end } = heldWrites();
    const schedule = createFlushSchedule(writeDay);
    const first = schedule.flushDay(ME, BUDDY, DAY);
    const second = schedule.flushDay(ME, BUDDY, DAY);
    const other = schedule.flushDay(ME, BUDDY, OTHER_DAY);
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual([DAY, OTHER_DAY]);
    end(false);
    expect(await first).toBe(false);
    expect(started).toEqual([DAY, OTHER_DAY, DAY]);
    end(true);
    end(true);
    expect([await other, await second]).toEqual([true, true]);
  });
});

describe("whenWritten", () => {
  it("answers at once for a day with nothing to write", async () => {
    const schedule = createFlushSchedule(() => Promise.resolve(true));
    expect(await schedule.whenWritten(ME, BUDDY, DAY)).toBe(true);
  });

  it("waits for the armed write, then for the one running", async () => {
    const { writeDay, end } = heldWrites();
    const schedule = createFlushSchedule(writeDay);
    const armed = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    expect(schedule.whenWritten(ME, BUDDY, DAY)).toBe(armed);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS);
    let settled = false;
    const running = schedule.whenWritten(ME, BUDDY, DAY).then((written) => {
      settled = true;
      return written;
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    end(false);
    expect(await running).toBe(false);
  });
});

describe("flushAll", () => {
  it("writes the armed days at once and leaves no timer behind", async () => {
    const writeDay = vi.fn(() => Promise.resolve(true));
    const schedule = createFlushSchedule(writeDay);
    const armed = schedule.scheduleDayFlush(ME, BUDDY, DAY);
    await schedule.flushAll(
      () => [],
      () => [],
    );
    expect(writeDay).toHaveBeenCalledOnce();
    expect(await armed).toBe(true);
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS * 4);
    expect(writeDay).toHaveBeenCalledOnce();
  });

  it("waits for pending work and the writes it arms, for running writes and for other writes", async () => {
    const writeDay = vi.fn(() => Promise.resolve(true));
    const schedule = createFlushSchedule(writeDay);
    let pending: Promise<unknown>[] = [
      Promise.resolve().then(() => {
        void schedule.scheduleDayFlush(ME, BUDDY, OTHER_DAY);
        pending = [];
      }),
    ];
    let noteWritten = false;
    const note = new Promise<void>((resolve) => setTimeout(resolve, 10)).then(() => {
      noteWritten = true;
    });
    void schedule.flushDay(ME, BUDDY, DAY);
    const flushed = schedule.flushAll(
      () => pending,
      () => [note],
    );
    let done = false;
    void flushed.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(9);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await flushed;
    expect(noteWritten).toBe(true);
    expect(writeDay.mock.calls).toEqual([
      [ME, BUDDY, DAY],
      [ME, BUDDY, OTHER_DAY],
    ]);
  });
});
