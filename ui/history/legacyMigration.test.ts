process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it } from "vitest";

import { createDayFiles } from "./dayFiles";
import { createLegacyMigration, migrateRecords } from "./legacyMigration";
import {
  BUDDY,
  conversationDir,
  dayPath,
  HISTORY,
  idsIn,
  latestPath,
  localTime,
  ME,
  record,
  setUpHost,
  tearDown,
} from "./testSupport";

const D1 = "2024-03-10";
const D2 = "2024-03-11";
const D3 = "2024-03-12";
const NOW = localTime(2024, 3, 14, 18);
const legacyPath = `${HISTORY}/${BUDDY}.json`;
const owedPath = `${conversationDir()}/latest-owed.json`;
const now = () => NOW;
const legacyReads = (host: ReturnType<typeof setUpHost>) =>
  host.fs.history.filter((call) => call.op === "readFileText" && call.path === legacyPath).length;
const dayOf = (path: string, host: ReturnType<typeof setUpHost>) =>
  (JSON.parse(host.fs.read(path) ?? "{}") as { day?: string }).day;

afterEach(tearDown);

describe("migrateRecords", () => {
  it("merges each day's records into its file and names the last day in latest.json", async () => {
    const host = setUpHost();
    const days = createDayFiles(now);
    const records = [record("b", localTime(2024, 3, 11, 9)), record("a", localTime(2024, 3, 10))];
    await migrateRecords(days, now, ME, BUDDY, records);
    expect(idsIn(host, dayPath(D1))).toEqual(["a"]);
    expect(idsIn(host, dayPath(D2))).toEqual(["b"]);
    expect(dayOf(latestPath(), host)).toBe(D2);
  });
});

describe("migrate", () => {
  it.each([
    [0, BUDDY],
    [ME, 1.5],
  ])("refuses the ids %j and %j without touching a file", async (me, buddy) => {
    const host = setUpHost();
    const legacy = createLegacyMigration(createDayFiles(now), now);
    expect(await legacy.migrate(me, buddy)).toBe(false);
    expect(host.fs.history).toEqual([]);
  });

  it("leaves the older file unread once latest.json names a day", async () => {
    const host = setUpHost();
    host.fs.write(latestPath(), JSON.stringify({ day: D1 }));
    host.fs.write(legacyPath, JSON.stringify([record("a", localTime(2024, 3, 9))]));
    const legacy = createLegacyMigration(createDayFiles(now), now);
    expect(await legacy.migrate(ME, BUDDY)).toBe(true);
    expect(legacyReads(host)).toBe(0);
  });

  it("runs once for the calls that overlap it, and again after a run that failed", async () => {
    const host = setUpHost();
    host.fs.write(legacyPath, JSON.stringify([record("a", localTime(2024, 3, 10))]));
    const stop = host.fs.failWhen((call) => call.op === "writeFileText");
    const legacy = createLegacyMigration(createDayFiles(now), now);
    const first = legacy.migrate(ME, BUDDY);
    expect(legacy.migrate(ME, BUDDY)).toBe(first);
    expect(await first).toBe(false);
    expect(legacyReads(host)).toBe(1);
    stop();
    expect(await legacy.migrate(ME, BUDDY)).toBe(true);
    expect(legacyReads(host)).toBe(2);
    expect(idsIn(host, dayPath(D1))).toEqual(["a"]);
  });
});

describe("the day latest.json owes", () => {
  it("is the latest day owed, and stands in for latest.json until the migration succeeds", async () => {
    const host = setUpHost();
    host.fs.write(legacyPath, "[]");
    const stop = host.fs.failWhen((call) => call.op === "readFileText" && call.path === legacyPath);
    const legacy = createLegacyMigration(createDayFiles(now), now);
    await legacy.oweLatestDay(ME, BUDDY, D2);
    await legacy.oweLatestDay(ME, BUDDY, D1);
    expect(await legacy.migrate(ME, BUDDY)).toBe(false);
    expect(await legacy.latestDay(ME, BUDDY)).toBe(D2);
    expect(dayOf(owedPath, host)).toBe(D2);
    expect(host.fs.exists(latestPath())).toBe(false);
    stop();
    expect(await legacy.migrate(ME, BUDDY)).toBe(true);
    expect(dayOf(latestPath(), host)).toBe(D2);
  });

  it("takes the later of the day in memory and the one kept by an earlier start", async () => {
    const host = setUpHost();
    host.fs.write(owedPath, JSON.stringify({ day: D3 }));
    const legacy = createLegacyMigration(createDayFiles(now), now);
    host.fs.failWhen((call) => call.op === "writeFileText" && call.path === owedPath);
    await legacy.oweLatestDay(ME, BUDDY, D2);
    expect(await legacy.latestDay(ME, BUDDY)).toBe(D3);
    expect(await legacy.migrate(ME, BUDDY)).toBe(true);
    expect(dayOf(latestPath(), host)).toBe(D3);
  });

  it("is kept in memory when its file cannot be written", async () => {
    const host = setUpHost();
    host.fs.failWhen((call) => call.op === "writeFileText" && call.path === owedPath);
    const legacy = createLegacyMigration(createDayFiles(now), now);
    await legacy.oweLatestDay(ME, BUDDY, D2);
    expect(host.fs.exists(owedPath)).toBe(false);
    expect(await legacy.latestDay(ME, BUDDY)).toBe(D2);
  });
});
