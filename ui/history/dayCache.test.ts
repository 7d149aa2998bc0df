process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it } from "vitest";

import { createDayCache } from "./dayCache";
import { BUDDY, dayPath, dayText, ME, record, setUpHost, tearDown, writesTo } from "./testSupport";

const DAY = "2024-03-14";
const STAMP = 1_710_000_000_000;

afterEach(tearDown);

const reads = (host: ReturnType<typeof setUpHost>, path: string) =>
  host.fs.history.filter((call) => call.op === "readFileText" && call.path === path).length;

describe("ensureDay", () => {
  it("reads a day's file once, also for loads that overlap", async () => {
    const host = setUpHost();
    const held = [record("a", 1), record("b", 2)];
    host.fs.write(dayPath(DAY), dayText(held));
    const cache = createDayCache(() => STAMP);
    await Promise.all([cache.ensureDay(ME, BUDDY, DAY), cache.ensureDay(ME, BUDDY, DAY)]);
    await cache.ensureDay(ME, BUDDY, DAY);
    expect(cache.list(ME, BUDDY, DAY)).toEqual(held);
    expect(reads(host, dayPath(DAY))).toBe(1);
  });

  it("starts a day without a file empty, and writes nothing for it", async () => {
    const host = setUpHost();
    const cache = createDayCache(() => STAMP);
    expect(cache.list(ME, BUDDY, DAY)).toBeUndefined();
    await cache.ensureDay(ME, BUDDY, DAY);
    expect(cache.list(ME, BUDDY, DAY)).toEqual([]);
    expect(host.fs.exists(dayPath(DAY))).toBe(false);
  });

  it("copies an unreadable file aside and starts the day empty, to be written", async () => {
    const host = setUpHost();
    host.fs.write(dayPath(DAY), "[{");
    const cache = createDayCache(() => STAMP);
    await cache.ensureDay(ME, BUDDY, DAY);
    expect(host.fs.read(`${dayPath(DAY)}.corrupt-${STAMP}`)).toBe("[{");
    expect(cache.list(ME, BUDDY, DAY)).toEqual([]);
    expect(cache.isUnwritable(ME, BUDDY, DAY)).toBe(false);
  });

  it.each([
    { title: "cannot be read", op: "readFileText", fail: (path: string) => path === dayPath(DAY) },
    {
      title: "cannot be kept aside",
      op: "writeFileText",
      fail: (path: string) => path.includes(".corrupt-"),
    },
  ])("never writes a day whose file $title", async ({ op, fail }) => {
    const host = setUpHost();
    host.fs.write(dayPath(DAY), "[{");
    host.fs.failWhen((call) => call.op === op && fail(call.path));
    const cache = createDayCache(() => STAMP);
    await cache.ensureDay(ME, BUDDY, DAY);
    expect(cache.isUnwritable(ME, BUDDY, DAY)).toBe(true);
    cache.setList(ME, BUDDY, DAY, [record("a", 1)]);
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(false);
    expect(writesTo(host, dayPath(DAY))).toBe(0);
    expect(host.fs.read(dayPath(DAY))).toBe("[{");
  });
});

describe("writeDay", () => {
  it("writes the list as it stands, and knows it for what the file holds", async () => {
    const host = setUpHost();
    const cache = createDayCache(() => STAMP);
    await cache.ensureDay(ME, BUDDY, DAY);
    const list = [record("a", 1)];
    cache.setList(ME, BUDDY, DAY, list);
    expect(cache.isOnDisk(ME, BUDDY, DAY, list)).toBe(false);
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(true);
    expect(host.fs.read(dayPath(DAY))).toBe(dayText(list));
    expect(cache.isOnDisk(ME, BUDDY, DAY, list)).toBe(true);
    expect(cache.isOnDisk(ME, BUDDY, DAY, [...list])).toBe(false);
  });

  it("knows the list it read for what the file holds", async () => {
    const host = setUpHost();
    host.fs.write(dayPath(DAY), dayText([record("a", 1)]));
    const cache = createDayCache(() => STAMP);
    await cache.ensureDay(ME, BUDDY, DAY);
    expect(cache.isOnDisk(ME, BUDDY, DAY, cache.list(ME, BUDDY, DAY) ?? [])).toBe(true);
  });

  it("writes nothing for a day never loaded", async () => {
    const host = setUpHost();
    const cache = createDayCache(() => STAMP);
    cache.setList(ME, BUDDY, "2024-03-15", [record("a", 1)]);
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(false);
    expect(host.fs.list()).toEqual([]);
  });

  it("makes the day's folders again after a write that failed, and only then", async () => {
    const host = setUpHost();
    const cache = createDayCache(() => STAMP);
    await cache.ensureDay(ME, BUDDY, DAY);
    const folders = () => host.fs.history.filter((call) => call.op === "createDirectory").length;
    const afterLoad = folders();
    host.fs.failNext("writeFileText");
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(false);
    expect(folders()).toBe(afterLoad);
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(true);
    const afterRetry = folders();
    expect(afterRetry).toBeGreaterThan(afterLoad);
    expect(await cache.writeDay(ME, BUDDY, DAY)).toBe(true);
    expect(folders()).toBe(afterRetry);
  });
});
