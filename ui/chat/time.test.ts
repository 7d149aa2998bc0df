import { describe, expect, it, vi } from "vitest";

import { formatFullTimestamp, formatMessageTime, localDate, startOfTodayMs } from "./time";

const NOW = new Date(2026, 11, 14, 15, 30).getTime();
const clock = (ts: number) =>
  new Intl.DateTimeFormat(undefined, {
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  }).format(ts);

describe("times of the conversation", () => {
  it("start of today is local midnight", () => {
    expect(startOfTodayMs(NOW)).toBe(new Date(2026, 11, 14).getTime());
  });

  it.each([
    ["earlier today: the time alone", new Date(2026, 11, 14, 9, 5).getTime(), false],
    ["yesterday 23:59: the date and the time", new Date(2026, 11, 13, 23, 59).getTime(), true],
    ["a clock ahead: the time alone", new Date(2026, 11, 15, 8, 0).getTime(), false],
  ])("%s", (_, ts, withDate) => {
    expect(formatMessageTime(ts, NOW)).toBe(withDate ? `${localDate(ts)} ${clock(ts)}` : clock(ts));
  });

  it("gives the date as year-month-day", () => {
    expect(localDate(new Date(2026, 0, 5, 1, 2).getTime())).toBe("2026-01-05");
  });

  it("gives the full stamp with seconds", () => {
    expect(formatFullTimestamp(new Date(2026, 11, 14, 9, 5, 7).getTime())).toBe(
      "2026-12-14 09:05:07",
    );
  });

  it("makes the clock's formatter once, however many times it formats", () => {
    const made = vi.spyOn(Intl, "DateTimeFormat");
    for (let minute = 0; minute < 100; minute += 1) formatMessageTime(NOW + minute * 60_000, NOW);
    expect(made.mock.calls.length).toBeLessThanOrEqual(1);
    made.mockRestore();
  });

  it.each([0, undefined, Number.NaN])("gives nothing for %s", (ts) => {
    expect(formatMessageTime(ts)).toBe("");
    expect(formatFullTimestamp(ts)).toBe("");
  });
});
