process.env.TZ = "Europe/Copenhagen";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS } from "../foundation";
import { type FileCall } from "../testing";
import { createHistoryStore } from "./store";
import {
  BUDDY,
  conversationDir,
  dayPath,
  dayText,
  HISTORY,
  latestPath,
  localTime,
  ME,
  record,
  setUp,
  tearDown,
  withChatHistory,
} from "./testSupport";
import type { HistoryRecord } from "./types";

const D1 = "2024-03-10";
const D2 = "2024-03-11";
const TODAY = "2024-03-14";
const legacyPath = (buddy = BUDDY) => `${HISTORY}/${buddy}.json`;
const at = (day: string, hour: number) => {
  const [y, m, d] = day.split("-").map(Number);
  return localTime(y ?? 0, m ?? 0, d ?? 0, hour);
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(localTime(2024, 3, 14, 18));
});

afterEach(tearDown);

describe("migrateLegacyHistoryFile", () => {
  it("merges the older file by id into the day files already there", async () => {
    const { host, store, ids } = setUp();
    const x = record("x", at(D1, 10));
    const y = record("y", at(D1, 14));
    host.fs.write(dayPath(D1), dayText([x, y]));
    host.fs.write(latestPath(), "not json");
    const legacy = [
      record("w", at(D2, 9)),
      record("x", at(D1, 10), { body: "older copy" }),
      record("z", at(D1, 8), { messageType: "nudge", extra: 1 }),
      { id: "t", dir: "in", body: "no time" },
      "garbage",
    ];
    host.fs.write(legacyPath(), JSON.stringify(legacy));

    await store.appendHistory(BUDDY, record("new", at(D2, 20)));
    await store.flushAll();

    expect(JSON.parse(host.fs.read(dayPath(D1)) ?? "")).toEqual([legacy[2], x, y]);
    expect(ids(dayPath(D2))).toEqual(["w", "new"]);
    expect(ids(dayPath(TODAY))).toEqual(["t"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });
    expect(host.fs.read(legacyPath())).toBe(JSON.stringify(legacy));
  });

  it("keeps the newest 250 of the union, sorted by time", async () => {
    const { host, store, ids } = setUp();
    const held = Array.from({ length: 200 }, (_, i) => record(`h${i}`, at(D1, 0) + i * 2));
    const older = Array.from({ length: 100 }, (_, i) => record(`o${i}`, at(D1, 0) + i * 2 + 1));
    host.fs.write(dayPath(D1), dayText(held));
    host.fs.write(legacyPath(), JSON.stringify([...older, ...held.slice(0, 10)]));
    await store.migrateLegacyHistoryFile(ME, BUDDY);

    const union = [...held, ...older].sort((a, b) => a.ts - b.ts).map((entry) => entry.id);
    expect(ids(dayPath(D1))).toEqual(union.slice(-250));
    expect(new Set(ids(dayPath(D1))).size).toBe(250);
  });

  it("runs once, also for appends that arrive while it runs", async () => {
    const { host, store, ids } = setUp({
      getMessageHistory: () => Promise.resolve({ messages: [] }),
    });
    host.fs.write(legacyPath(), JSON.stringify([record("a", at(D1, 9))]));
    await Promise.all([
      store.appendHistory(BUDDY, record("b", at(TODAY, 9))),
      store.appendHistory(BUDDY, record("c", at(TODAY, 10))),
      store.loadChatHistory(BUDDY, 250),
    ]);
    await store.appendHistory(BUDDY, record("d", at(TODAY, 11)));
    await store.flushAll();
    const reads = host.fs.history.filter(
      (call) => call.op === "readFileText" && call.path === legacyPath(),
    );
    expect(reads).toHaveLength(1);
    expect(ids(dayPath(D1))).toEqual(["a"]);
    expect(ids(dayPath(TODAY))).toEqual(["b", "c", "d"]);
  });

  it("leaves a conversation with latest.json alone", async () => {
    const { host, store } = setUp();
    host.fs.write(latestPath(), JSON.stringify({ day: D2 }));
    host.fs.write(legacyPath(), JSON.stringify([record("a", at(D1, 9))]));
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    expect(host.fs.exists(dayPath(D1))).toBe(false);
  });

  it("writes no latest.json when a day is not written, and tries again next time", async () => {
    const { host, store, ids } = setUp();
    host.fs.write(legacyPath(), JSON.stringify([record("a", at(D1, 9)), record("b", at(D2, 9))]));
    const stop = host.fs.failWhen(
      (call) => call.op === "writeFileText" && call.path === dayPath(D2),
    );
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    expect(host.fs.exists(latestPath())).toBe(false);
    expect(ids(dayPath(D1))).toEqual(["a"]);
    stop();
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    expect(ids(dayPath(D1))).toEqual(["a"]);
    expect(ids(dayPath(D2))).toEqual(["b"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: D2 });
  });
});

describe("a migration of the older file that fails", () => {
  const legacy = [record("a", at(D1, 9)), record("b", at(D2, 9))];
  const faults = {
    "the older file cannot be read": (call: FileCall) =>
      call.op === "readFileText" && call.path === legacyPath(),
    "a day file cannot be written": (call: FileCall) =>
      call.op === "writeFileText" && call.path === dayPath(D2),
  };
  const live = record("live", at(TODAY, 9));
  const fromService = {
    messages: [{ id: "live", fromUserId: BUDDY, body: "text live", tsUnix: live.ts / 1000 }],
  };

  it.each([
    { fault: "the older file cannot be read", caller: "append", retry: "the next call" },
    { fault: "a day file cannot be written", caller: "append", retry: "the next start" },
    { fault: "the older file cannot be read", caller: "history load", retry: "the next start" },
    { fault: "a day file cannot be written", caller: "history load", retry: "the next call" },
  ] as const)(
    "when $fault in an $caller leaves $retry to migrate it",
    async ({ fault, caller, retry }) => {
      const setup = setUp({ getMessageHistory: () => Promise.resolve(fromService) });
      const { host, ids } = setup;
      host.fs.write(legacyPath(), JSON.stringify(legacy));
      const stop = host.fs.failWhen(faults[fault]);
      if (caller === "append") await setup.store.appendHistory(BUDDY, live);
      else await setup.store.loadChatHistory(BUDDY, 250);
      await setup.store.flushAll();
      // The new record is kept; latest.json, which would end the migrations, is not written.
      expect(ids(dayPath(TODAY))).toEqual(["live"]);
      expect(host.fs.exists(latestPath())).toBe(false);

      stop();
      const store = retry === "the next call" ? setup.store : createHistoryStore(setup.deps);
      await store.appendHistory(BUDDY, record("next", at(TODAY, 10)));
      await store.flushAll();
      expect(ids(dayPath(D1))).toEqual(["a"]);
      expect(ids(dayPath(D2))).toEqual(["b"]);
      expect(ids(dayPath(TODAY))).toEqual(["live", "next"]);
      expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });
    },
  );

  it("names the latest day appended meanwhile once it succeeds, and writes a day only once", async () => {
    const { host, store, writesTo } = setUp();
    host.fs.write(legacyPath(), JSON.stringify(legacy));
    const stop = host.fs.failWhen(faults["a day file cannot be written"]);
    await store.appendHistory(BUDDY, live);
    await store.appendHistory(BUDDY, record("again", at(TODAY, 10)));
    stop();
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    await store.flushAll();
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });
    // Tried three times; the first day was written by the first try alone.
    expect(writesTo(dayPath(D1))).toBe(1);
    expect(writesTo(dayPath(D2))).toBe(1);
  });

  // Days appended while the older file cannot be read: the latest of them stays known, to the
  // local history meanwhile and to latest.json once a later start migrates the file.
  it("keeps the day latest.json owes across a restart, and the local history finds it meanwhile", async () => {
    const D3 = "2024-03-12";
    const setup = setUp();
    const { host, ids } = setup;
    host.fs.write(legacyPath(), JSON.stringify(legacy));
    const stop = host.fs.failWhen(faults["the older file cannot be read"]);
    await setup.store.appendHistory(BUDDY, record("during", at(D3, 9)));
    await setup.store.flushAll();
    expect(ids(dayPath(D3))).toEqual(["during"]);
    expect(host.fs.exists(latestPath())).toBe(false);
    const local = await setup.store.loadChatHistory(BUDDY, 50);
    expect(local.messages.map((entry) => entry.id)).toEqual(["during"]);
    expect([local.isFallback, local.dayKey]).toEqual([true, D3]);

    // The next start, the older file readable again.
    stop();
    const store = createHistoryStore(setup.deps);
    const batch = await store.loadChatHistory(BUDDY, 50);
    expect(ids(dayPath(D1))).toEqual(["a"]);
    expect(ids(dayPath(D2))).toEqual(["b"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: D3 });
    expect(batch.messages.map((entry) => entry.id)).toEqual(["during"]);
  });

  it("takes an older file that is not JSON for one with nothing to migrate, and leaves it", async () => {
    const { host, store, ids } = setUp();
    host.fs.write(legacyPath(), "[{ not json");
    await store.appendHistory(BUDDY, live);
    await store.flushAll();
    expect(ids(dayPath(TODAY))).toEqual(["live"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });
    expect(host.fs.read(legacyPath())).toBe("[{ not json");
  });

  it("keeps every record of the older file, also those with a repeated id, through a retry", async () => {
    const { host, store } = setUp();
    const twins = [
      record("x", at(D1, 9), { body: "first" }),
      record("x", at(D1, 9), { body: "second" }),
      { dir: "in", body: "no id", ts: at(D1, 10) },
      { dir: "in", body: "no id", ts: at(D1, 10) },
    ];
    host.fs.write(legacyPath(), JSON.stringify([...twins, record("b", at(D2, 9))]));
    const stop = host.fs.failWhen(faults["a day file cannot be written"]);
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    stop();
    await store.migrateLegacyHistoryFile(ME, BUDDY);
    expect(JSON.parse(host.fs.read(dayPath(D1)) ?? "")).toEqual(twins);
  });
});

describe("migrateProfileChatHistory", () => {
  it("merges into existing day files, after the buddy's older file, and saves without it", async () => {
    const { host, store, ids, deps } = setUp();
    host.fs.write(dayPath(D1), dayText([record("file", at(D1, 12))]));
    host.fs.write(legacyPath(), JSON.stringify([record("legacy", at(D1, 11))]));
    const settingsRecords: HistoryRecord[] = [
      record("file", at(D1, 12), { body: "copy" }),
      record("s1", at(D1, 13)),
      record("s0", at(D1, 7)),
      record("s2", at(D2, 9)),
    ];
    const settings = withChatHistory({
      [BUDDY]: settingsRecords,
      x: [record("skip", 1)],
      "0": [record("skip", 1)],
      "1.5": [record("skip", 1)],
      "8": [],
      "9": "not a list",
    });

    const result = await store.migrateProfileChatHistory(settings);
    await store.flushAll();

    expect(ids(dayPath(D1))).toEqual(["s0", "legacy", "file", "s1"]);
    expect(ids(dayPath(D2))).toEqual(["s2"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: D2 });
    expect(Object.hasOwn(result.profile, "chatHistory")).toBe(false);
    expect(result).toEqual({ ...settings, profile: { ...DEFAULT_SETTINGS.profile } });
    expect(deps.saveSettings).toHaveBeenCalledTimes(1);
    expect(deps.saveSettings).toHaveBeenCalledWith(result);
    expect(host.fs.list().filter((path) => path.startsWith(`${HISTORY}/u_${ME}/b_`))).toEqual([
      `${conversationDir()}/`,
      dayPath(D1),
      dayPath(D2),
      latestPath(),
    ]);
  });

  it.each([
    { title: "is missing", chatHistory: undefined },
    { title: "is not an object", chatHistory: "text" },
    { title: "is a list", chatHistory: [[record("a", 1)]] },
    { title: "has no keys", chatHistory: {} },
  ])("returns the settings as they are when the section $title", async ({ chatHistory }) => {
    const { host, store, deps } = setUp();
    const settings = withChatHistory(chatHistory);
    expect(await store.migrateProfileChatHistory(settings)).toBe(settings);
    expect(deps.saveSettings).not.toHaveBeenCalled();
    expect(host.fs.list()).toEqual([]);
  });

  it("keeps the section while no own id is known, and migrates it once one is", async () => {
    let mine = 0;
    const { host, store, ids, deps } = setUp({ myUserId: () => mine });
    const settings = withChatHistory({ [BUDDY]: [record("s", at(D1, 9))] });

    const result = await store.migrateProfileChatHistory(settings);
    expect(result).toBe(settings);
    expect(result.profile.chatHistory).toEqual({ [BUDDY]: [record("s", at(D1, 9))] });
    expect(deps.saveSettings).not.toHaveBeenCalled();
    expect(host.fs.list()).toEqual([]);
    expect(await store.migratePendingChatHistory()).toBe(false);
    expect(deps.onChatHistoryMigrated).not.toHaveBeenCalled();

    mine = ME;
    expect(await store.migratePendingChatHistory()).toBe(true);
    expect(ids(dayPath(D1))).toEqual(["s"]);
    expect(await store.migratePendingChatHistory()).toBe(true);
    expect(deps.onChatHistoryMigrated).toHaveBeenCalledTimes(1);
  });

  it("goes on with the other buddies when one fails, and keeps the section", async () => {
    const { host, store, ids, deps } = setUp();
    host.fs.write(legacyPath(), JSON.stringify([record("legacy", at(D1, 9))]));
    host.fs.failWhen((call) => call.op === "readFileText" && call.path === legacyPath());
    const settings = withChatHistory({
      [BUDDY]: [record("s7", at(D2, 9))],
      "8": [record("s8", at(D2, 9)), record("s8", at(D2, 9), { body: "repeated" })],
    });
    expect(await store.migrateProfileChatHistory(settings)).toBe(settings);
    expect(ids(dayPath(D2, ME, 8))).toEqual(["s8", "s8"]);
    expect(host.fs.exists(latestPath(ME, 8))).toBe(true);
    expect(host.fs.exists(dayPath(D2))).toBe(false);
    expect(host.fs.exists(latestPath())).toBe(false);
    expect(deps.saveSettings).not.toHaveBeenCalled();
  });

  it("keeps a section whose migration failed, and the next append with an own id retries it", async () => {
    const { host, store, ids, deps } = setUp();
    const settings = withChatHistory({ [BUDDY]: [record("s", at(D1, 9))] });
    const stop = host.fs.failWhen((call) => call.op === "writeFileText");
    expect(await store.migrateProfileChatHistory(settings)).toBe(settings);
    expect(deps.saveSettings).not.toHaveBeenCalled();
    stop();

    await store.appendHistory(BUDDY, record("live", at(TODAY, 9)));
    await store.flushAll();
    expect(ids(dayPath(D1))).toEqual(["s"]);
    expect(ids(dayPath(TODAY))).toEqual(["live"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });
  });

  // The first append used to wait for the retry while the next ones went past it: the day file
  // then held the first message of a burst after the later ones.
  it("keeps the order of appends while the first of them retries the section", async () => {
    const { host, store, ids } = setUp();
    const settings = withChatHistory({ [BUDDY]: [record("s", at(D1, 9))] });
    const stop = host.fs.failWhen((call) => call.op === "writeFileText");
    await store.migrateProfileChatHistory(settings);
    stop();

    const held = host.fs.holdNext("writeFileText");
    const appends = [store.appendHistory(BUDDY, record("live1", at(TODAY, 9)))];
    await held.reached;
    for (const id of ["live2", "live3"]) {
      appends.push(store.appendHistory(BUDDY, record(id, at(TODAY, 9))));
      await vi.advanceTimersByTimeAsync(1);
    }
    held.release();
    await Promise.all(appends);
    await store.flushAll();
    expect(ids(dayPath(TODAY))).toEqual(["live1", "live2", "live3"]);
    expect(ids(dayPath(D1))).toEqual(["s"]);
  });

  it("does not hide a buddy's older file behind latest.json when that file cannot be migrated", async () => {
    const { host, store } = setUp();
    host.fs.write(legacyPath(), JSON.stringify([record("legacy", at(D1, 9))]));
    const stop = host.fs.failWhen(
      (call) => call.op === "readFileText" && call.path === legacyPath(),
    );
    const settings = withChatHistory({ [BUDDY]: [record("s", at(D2, 9))] });
    expect(await store.migrateProfileChatHistory(settings)).toBe(settings);
    expect(host.fs.exists(latestPath())).toBe(false);
    stop();
    expect(await store.migratePendingChatHistory()).toBe(true);
    expect(host.fs.exists(dayPath(D1))).toBe(true);
    expect(host.fs.exists(dayPath(D2))).toBe(true);
  });
});
