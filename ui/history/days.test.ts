process.env.TZ = "Europe/Copenhagen";

import { describe, expect, it } from "vitest";

import { dayKeyOf, isDayKey, sortTimeOf, startOfTodayMs, timeOf } from "./days";

describe("day keys in Copenhagen time", () => {
  it.each([
    ["winter, before local midnight", Date.UTC(2024, 0, 31, 22, 59, 59), "2024-01-31"],
    ["winter, at local midnight", Date.UTC(2024, 0, 31, 23, 0, 0), "2024-02-01"],
    ["summer, before local midnight", Date.UTC(2024, 5, 30, 21, 59, 59), "2024-06-30"],
    ["summer, at local midnight", Date.UTC(2024, 5, 30, 22, 0, 0), "2024-07-01"],
    ["the leap day", Date.UTC(2024, 1, 29, 12), "2024-02-29"],
    ["a single-digit year", new Date(5, 0, 1).setFullYear(5), "0005-01-01"],
  ])("%s", (_title, ts, key) => {
    expect(dayKeyOf(ts)).toBe(key);
    expect(isDayKey(key)).toBe(true);
  });

  it.each([
    ["a winter day", Date.UTC(2024, 0, 15, 12), Date.UTC(2024, 0, 14, 23)],
    ["a summer day", Date.UTC(2024, 6, 15, 0, 30), Date.UTC(2024, 6, 14, 22)],
    ["the day summer time begins", Date.UTC(2024, 2, 31, 12), Date.UTC(2024, 2, 30, 23)],
    ["the day summer time ends", Date.UTC(2024, 9, 27, 12), Date.UTC(2024, 9, 26, 22)],
  ])("local midnight of %s", (_title, now, midnight) => {
    expect(startOfTodayMs(now)).toBe(midnight);
  });

  it.each(["2024-1-01", "24-01-01", " 2024-01-01", "2024-01-01T", "2024/01/01", ""])(
    "%j is no day key",
    (text) => expect(isDayKey(text)).toBe(false),
  );

  it.each([
    [1_700_000_000_000, 1_700_000_000_000],
    ["1700000000000", 1_700_000_000_000],
    [0, 42],
    [undefined, 42],
    ["soon", 42],
    [Number.POSITIVE_INFINITY, 42],
    [1e20, 42],
  ])("the time of %j is %j when now is 42", (value, expected) => {
    expect(timeOf(value, 42)).toBe(expected);
  });

  it("sorts missing times first", () => {
    expect([undefined, "x", 5, "3"].map(sortTimeOf)).toEqual([0, 0, 5, 3]);
  });
});
