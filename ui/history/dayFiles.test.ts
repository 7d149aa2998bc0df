process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it, vi } from "vitest";

import { createDayFiles } from "./dayFiles";
import { FLUSH_DELAY_MS } from "./flushSchedule";
import {
  BUDDY,
  dayPath,
  dayText,
  idsIn,
  latestPath,
  ME,
  record,
  setUpHost,
  tearDown,
  writesTo,
} from "./testSupport";

afterEach(tearDown);

describe("flushDay", () => {
  it("writes nothing for a day that was never loaded", async () => {
    const host = setUpHost();
    const days = createDayFiles(() => 0);
    expect(await days.flushDay(ME, BUDDY, "2024-03-14")).toBe(false);
    await days.flushAll(() => []);
    expect(host.fs.exists(dayPath("2024-03-14"))).toBe(false);
  });

  it("writes a loaded day as the list stands when the write starts", async () => {
    const host = setUpHost();
    const days = createDayFiles(() => 0);
    await days.ensureDay(ME, BUDDY, "2024-03-14");
    const first = days.flushDay(ME, BUDDY, "2024-03-14");
    days.setList(ME, BUDDY, "2024-03-14", [{ id: "a", dir: "out", body: "", ts: 1 }]);
    expect(await first).toBe(true);
    expect(JSON.parse(host.fs.read(dayPath("2024-03-14")) ?? "")).toEqual([
      { id: "a", dir: "out", body: "", ts: 1 },
    ]);
  });
});

describe("scheduleDayFlush", () => {
  it("arms nothing for a day whose file can never be written", async () => {
    vi.useFakeTimers();
    const host = setUpHost();
    host.fs.write(dayPath("2024-03-14"), "[{");
    host.fs.failWhen((call) => call.op === "readFileText");
    const days = createDayFiles(() => 0);
    await days.ensureDay(ME, BUDDY, "2024-03-14");
    days.setList(ME, BUDDY, "2024-03-14", [record("a", 1)]);
    expect(await days.scheduleDayFlush(ME, BUDDY, "2024-03-14")).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    expect(await days.whenWritten(ME, BUDDY, "2024-03-14")).toBe(true);
  });
});

describe("mergeIntoDay", () => {
  it("merges by id into what the day holds and writes it at once", async () => {
    const host = setUpHost();
    host.fs.write(dayPath("2024-03-14"), dayText([record("a", 2)]));
    const days = createDayFiles(() => 0);
    await days.mergeIntoDay(ME, BUDDY, "2024-03-14", [record("a", 2), record("b", 1)]);
    expect(idsIn(host, dayPath("2024-03-14"))).toEqual(["b", "a"]);
  });

  it("writes nothing when the file already holds every record", async () => {
    const host = setUpHost();
    host.fs.write(dayPath("2024-03-14"), dayText([record("a", 1)]));
    const days = createDayFiles(() => 0);
    await days.mergeIntoDay(ME, BUDDY, "2024-03-14", [record("a", 1)]);
    expect(writesTo(host, dayPath("2024-03-14"))).toBe(0);
  });

  it("writes a day it merged into before once more when the list in memory has moved on", async () => {
    const host = setUpHost();
    const days = createDayFiles(() => 0);
    await days.mergeIntoDay(ME, BUDDY, "2024-03-14", [record("a", 1)]);
    days.setList(ME, BUDDY, "2024-03-14", [record("a", 1), record("b", 2)]);
    await days.mergeIntoDay(ME, BUDDY, "2024-03-14", [record("a", 1)]);
    expect(writesTo(host, dayPath("2024-03-14"))).toBe(2);
    expect(idsIn(host, dayPath("2024-03-14"))).toEqual(["a", "b"]);
  });

  it.each([
    { title: "can never be written", op: "readFileText" },
    { title: "is not written", op: "writeFileText" },
  ] as const)("fails when the day file $title", async ({ op }) => {
    const host = setUpHost();
    host.fs.write(dayPath("2024-03-14"), "[]");
    host.fs.failWhen((call) => call.op === op && call.path === dayPath("2024-03-14"));
    const days = createDayFiles(() => 0);
    await expect(days.mergeIntoDay(ME, BUDDY, "2024-03-14", [record("a", 1)])).rejects.toThrow();
    expect(host.fs.read(dayPath("2024-03-14"))).toBe("[]");
  });
});

describe("flushAll", () => {
  it("writes the armed days and waits for the notes' writes", async () => {
    vi.useFakeTimers();
    const host = setUpHost();
    const days = createDayFiles(() => 0);
    await days.ensureDay(ME, BUDDY, "2024-03-14");
    days.setList(ME, BUDDY, "2024-03-14", [record("a", 1)]);
    void days.scheduleDayFlush(ME, BUDDY, "2024-03-14");
    void days.writeLatestDay(ME, BUDDY, "2024-03-14");
    await days.flushAll(() => []);
    expect(idsIn(host, dayPath("2024-03-14"))).toEqual(["a"]);
    expect(host.fs.read(latestPath())).toBe(JSON.stringify({ day: "2024-03-14" }, null, 2));
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS);
    expect(writesTo(host, dayPath("2024-03-14"))).toBe(1);
  });
});
