process.env.TZ = "Europe/Copenhagen";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { dayKeyOf } from "./days";
import {
  BUDDY,
  conversationDir,
  dayPath,
  dayText,
  latestPath,
  localTime,
  ME,
  record,
  setUp,
  tearDown,
} from "./testSupport";

const DAY = "2024-03-14";
const NOON = localTime(2024, 3, 14, 12);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(localTime(2024, 3, 14, 18));
});

afterEach(tearDown);

describe("the test clock", () => {
  it("runs in Copenhagen time", () => {
    expect(dayKeyOf(Date.UTC(2024, 0, 14, 23, 30))).toBe("2024-01-15");
    expect(dayKeyOf(Date.UTC(2024, 6, 14, 21, 59))).toBe("2024-07-14");
    expect(dayKeyOf(Date.UTC(2024, 6, 14, 22, 0))).toBe("2024-07-15");
  });
});

describe("appendHistory", () => {
  it("cuts at local midnight and names the later day in latest.json", async () => {
    const { host, store } = setUp();
    const late = record("a", localTime(2024, 3, 14, 23, 59, 59));
    const early = record("b", localTime(2024, 3, 15, 0, 0, 1));
    await store.appendHistory(BUDDY, late);
    await store.appendHistory(BUDDY, early);
    await vi.advanceTimersByTimeAsync(250);

    expect(host.fs.read(dayPath("2024-03-14"))).toBe(dayText([late]));
    expect(host.fs.read(dayPath("2024-03-15"))).toBe(dayText([early]));
    expect(host.fs.read(latestPath())).toBe('{\n  "day": "2024-03-15"\n}');
  });

  it("keeps each of 20 receipts once while the day's load is held, and writes once 250 ms after", async () => {
    const { host, store, ids, writesTo } = setUp();
    host.fs.write(dayPath(DAY), dayText([record("m0", NOON - 1000)]));
    const held = host.fs.holdNext("readFileText", (call) => call.path === dayPath(DAY));
    const sent = [
      ...Array.from({ length: 15 }, (_, i) => `r${i + 1}`),
      ...["r3", "r7", "r7", "m0", "r15"],
    ];
    const appends: Promise<void>[] = [];
    for (const [i, id] of sent.entries()) {
      appends.push(store.appendHistory(BUDDY, record(id, NOON + i)));
      await vi.advanceTimersByTimeAsync(10);
    }
    await held.reached;
    expect(writesTo(dayPath(DAY))).toBe(0);

    held.release();
    await Promise.all(appends);
    await vi.advanceTimersByTimeAsync(249);
    expect(writesTo(dayPath(DAY))).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writesTo(dayPath(DAY))).toBe(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(writesTo(dayPath(DAY))).toBe(1);

    expect(ids(dayPath(DAY))).toEqual(["m0", ...sent.slice(0, 15)]);
    const reads = host.fs.history.filter(
      (call) => call.op === "readFileText" && call.path === dayPath(DAY),
    );
    expect(reads).toHaveLength(1);
  });

  it("writes a day once, 250 ms after the first of a burst of receipts", async () => {
    const { store, writesTo, ids } = setUp();
    for (let i = 0; i < 10; i += 1) {
      await store.appendHistory(BUDDY, record(`q${i}`, NOON + i));
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(149);
    expect(writesTo(dayPath(DAY))).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writesTo(dayPath(DAY))).toBe(1);
    expect(ids(dayPath(DAY))).toHaveLength(10);
    await vi.advanceTimersByTimeAsync(5000);
    expect(writesTo(dayPath(DAY))).toBe(1);
  });

  // A receipt every 50 ms used to push the write out until the stream stopped: a crash in the
  // middle of it lost every acknowledged message since it began.
  it("writes a steady stream of receipts every 250 ms, not only after it stops", async () => {
    const { store, writesTo, ids } = setUp();
    for (let i = 0; i < 40; i += 1) {
      await store.appendHistory(BUDDY, record(`s${i}`, NOON + i));
      await vi.advanceTimersByTimeAsync(50);
      const stored = writesTo(dayPath(DAY)) > 0 ? ids(dayPath(DAY)) : [];
      // Everything received more than 250 ms ago is on disk.
      expect(stored.length).toBeGreaterThanOrEqual(i + 1 - 5);
    }
    expect(writesTo(dayPath(DAY))).toBe(8);
  });

  it("pushes out the oldest record with the 251st", async () => {
    const { host, store, ids } = setUp();
    const held = Array.from({ length: 250 }, (_, i) => record(`n${i + 1}`, NOON + i));
    host.fs.write(dayPath(DAY), dayText(held));
    await store.appendHistory(BUDDY, record("n251", NOON + 300));
    await store.flushAll();
    const stored = ids(dayPath(DAY));
    expect(stored).toHaveLength(250);
    expect(stored[0]).toBe("n2");
    expect(stored.at(-1)).toBe("n251");
  });

  it.each([
    {
      title: "an id already stored is not added again",
      appended: [record("x", NOON), record("x", NOON + 5, { body: "again" })],
      expected: ["x"],
    },
    {
      title: "records without an id are all added",
      appended: [record("", NOON), record("", NOON)],
      expected: ["", ""],
    },
    {
      title: "ids compare as text",
      appended: [record("12", NOON), { ...record("", NOON), id: 12 as unknown as string }],
      expected: ["12"],
    },
  ])("$title", async ({ appended, expected }) => {
    const { store, ids } = setUp();
    for (const entry of appended) await store.appendHistory(BUDDY, entry);
    await store.flushAll();
    expect(ids(dayPath(DAY))).toEqual(expected);
  });

  it("stores a record without a time under today, as given", async () => {
    const { host, store } = setUp();
    const undated = { id: "u", dir: "out", body: "hej", ts: 0 } as const;
    await store.appendHistory(BUDDY, undated);
    await store.flushAll();
    expect(host.fs.read(dayPath(DAY))).toBe(dayText([undated]));
  });
});

describe("latest.json", () => {
  it("is left alone by a late message with an older time", async () => {
    const { host, store, ids } = setUp();
    await store.appendHistory(BUDDY, record("new", localTime(2024, 3, 14, 9)));
    await store.appendHistory(BUDDY, record("old", localTime(2024, 3, 12, 9)));
    await store.flushAll();
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: "2024-03-14" });
    expect(ids(dayPath("2024-03-12"))).toEqual(["old"]);
    expect(await store.readLatestDay(ME, BUDDY)).toBe("2024-03-14");
  });

  const written = JSON.stringify({ day: DAY }, null, 2);

  it.each([
    { title: "a later day on disk stays", file: '{"day":"2024-03-20"}', day: "2024-03-20" },
    { title: "an unreadable file counts as missing", file: '{"day":', day: DAY },
    { title: "a day of another form counts as missing", file: '{"day":"14.3.2024"}', day: DAY },
  ])("$title", async ({ file, day }) => {
    const { host, store } = setUp();
    host.fs.write(latestPath(), file);
    await store.appendHistory(BUDDY, record("a", NOON));
    await store.flushAll();
    expect(await store.readLatestDay(ME, BUDDY)).toBe(day);
    expect(host.fs.read(latestPath())).toBe(day === DAY ? written : file);
  });

  it("reads a trimmed day, and none from a missing file", async () => {
    const { host, store } = setUp();
    expect(await store.readLatestDay(ME, BUDDY)).toBeUndefined();
    host.fs.write(latestPath(), '{"day":"  2024-01-02 "}');
    expect(await store.readLatestDay(ME, BUDDY)).toBe("2024-01-02");
  });
});

describe("an unreadable day file", () => {
  it.each([
    { title: "truncated JSON", text: '[{"id":"a","dir":"in","body":"x","ts":1' },
    { title: "an object instead of a list", text: '{"id":"a"}' },
    { title: "a list of numbers", text: "[1, 2]" },
    { title: "an empty file", text: "" },
  ])("is copied aside before the new record is stored ($title)", async ({ text }) => {
    const { host, store } = setUp();
    host.fs.write(dayPath(DAY), text);
    const fresh = record("new", NOON);
    await store.appendHistory(BUDDY, fresh);
    await store.flushAll();
    const aside = `${dayPath(DAY)}.corrupt-${Date.now()}`;
    expect(host.fs.read(aside)).toBe(text);
    expect(host.fs.read(dayPath(DAY))).toBe(dayText([fresh]));
    expect(host.fs.list().filter((path) => path.includes(".corrupt-"))).toEqual([aside]);
  });

  it.each([
    {
      title: "that cannot be read",
      fail: (path: string) => path === dayPath(DAY),
      op: "readFileText",
    },
    {
      title: "that cannot be kept aside",
      fail: (path: string) => path.includes(".corrupt-"),
      op: "writeFileText",
    },
  ])("is never written while the store lives, $title", async ({ fail, op }) => {
    const { host, store, writesTo } = setUp();
    host.fs.write(dayPath(DAY), "[{");
    host.fs.failWhen((call) => call.op === op && fail(call.path));
    await store.appendHistory(BUDDY, record("a", NOON));
    await store.appendHistory(BUDDY, record("b", NOON + 1));
    await store.setMessageAttachments(BUDDY, "a", [], NOON);
    await vi.advanceTimersByTimeAsync(1000);
    await store.flushAll();
    expect(writesTo(dayPath(DAY))).toBe(0);
    expect(host.fs.read(dayPath(DAY))).toBe("[{");
    expect((await store.loadDay(ME, BUDDY, DAY)).map((entry) => entry.id)).toEqual(["a", "b"]);
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: DAY });
  });
});

describe("loadDay", () => {
  it("reads a day once and writes nothing for a day only loaded", async () => {
    const { host, store, writesTo } = setUp();
    host.fs.write(dayPath(DAY), dayText([record("a", NOON)]));
    const [first, second] = await Promise.all([
      store.loadDay(ME, BUDDY, DAY),
      store.loadDay(ME, BUDDY, DAY),
    ]);
    expect(first).toBe(second);
    expect(first.map((entry) => entry.id)).toEqual(["a"]);
    expect(await store.loadDay(ME, BUDDY, "2024-03-01")).toEqual([]);
    await store.flushAll();
    expect(writesTo(dayPath(DAY))).toBe(0);
    expect(host.fs.exists(dayPath("2024-03-01"))).toBe(false);
  });
});

describe("flushAll", () => {
  it("writes a pending day at once and cancels its timer", async () => {
    const { host, store, writesTo } = setUp();
    await store.appendHistory(BUDDY, record("a", NOON));
    expect(writesTo(dayPath(DAY))).toBe(0);
    await store.flushAll();
    expect(host.fs.read(dayPath(DAY))).toBe(dayText([record("a", NOON)]));
    await vi.advanceTimersByTimeAsync(1000);
    expect(writesTo(dayPath(DAY))).toBe(1);
  });

  it("waits for a write already running and for appends still on their way", async () => {
    const { host, store, ids } = setUp();
    await store.appendHistory(BUDDY, record("a", NOON));
    const held = host.fs.holdNext("writeFileText", (call) => call.path === dayPath(DAY));
    await vi.advanceTimersByTimeAsync(250);
    await held.reached;
    const late = store.appendHistory(BUDDY, record("b", NOON + 1));
    let done = false;
    const flushed = store.flushAll().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    held.release();
    await flushed;
    await late;
    expect(ids(dayPath(DAY))).toEqual(["a", "b"]);
  });
});

describe("setMessageAttachments", () => {
  const cached = [
    { id: "f1", mime: "image/png", filename: "a.png", sha256: "ab".repeat(32), localPath: "/p" },
  ];

  it("waits for the append of its message", async () => {
    const { host, store } = setUp();
    const held = host.fs.holdNext("fileExists", (call) => call.path === latestPath());
    const append = store.appendHistory(BUDDY, record("m1", NOON));
    await held.reached;
    const update = store.setMessageAttachments(BUDDY, "m1", cached, NOON);
    await vi.advanceTimersByTimeAsync(0);
    held.release();
    await Promise.all([append, update]);
    await store.flushAll();
    expect(JSON.parse(host.fs.read(dayPath(DAY)) ?? "")).toEqual([
      { ...record("m1", NOON), attachments: cached },
    ]);
  });

  it("with ts 0 looks in the day latest.json names, and changes only the first of an id", async () => {
    const { host, store } = setUp();
    host.fs.write(latestPath(), '{"day":"2024-03-10"}');
    const twins = [record("d", 1), record("d", 2), record("e", 3)];
    host.fs.write(dayPath("2024-03-10"), dayText(twins));
    await store.setMessageAttachments(BUDDY, "d", cached, 0);
    await store.flushAll();
    expect(JSON.parse(host.fs.read(dayPath("2024-03-10")) ?? "")).toEqual([
      { ...twins[0], attachments: cached },
      twins[1],
      twins[2],
    ]);
  });

  it("writes nothing for an id not stored", async () => {
    const { host, store } = setUp();
    await store.setMessageAttachments(BUDDY, "nope", cached, NOON);
    await store.flushAll();
    expect(host.fs.exists(dayPath(DAY))).toBe(false);
  });
});

describe("user ids in paths", () => {
  it.each([1.5, -3, "7x", 2 ** 60, 0, Number.NaN, "7"])(
    "a buddy id of %j writes nothing",
    async (buddy) => {
      const { host, store, deps } = setUp({
        getMessageHistory: vi.fn(() => Promise.resolve({ messages: [] })),
      });
      const id = buddy as number;
      await store.appendHistory(id, record("a", NOON));
      await store.setMessageAttachments(id, "a", [], NOON);
      await store.migrateLegacyHistoryFile(ME, id);
      expect(await store.loadDay(ME, id, DAY)).toEqual([]);
      expect(await store.loadChatHistory(id, 10)).toEqual({ messages: [], isFallback: false });
      await store.flushAll();
      expect(host.fs.list()).toEqual([]);
      expect(deps.getMessageHistory).not.toHaveBeenCalled();
    },
  );

  const token = (claims: object) => {
    const payload = btoa(JSON.stringify(claims)).replace(/=+$/, "");
    return `h.${payload.replace(/\+/g, "-").replace(/\//g, "_")}.s`;
  };

  it.each([
    { title: "a fractional own id", mine: 1.5, token: null },
    { title: "a negative own id", mine: -5, token: null },
    { title: "an own id beyond safe integers", mine: 2 ** 60, token: null },
    { title: "a token sub beyond safe integers", mine: 0, token: token({ sub: 2 ** 60 }) },
    { title: "a fractional token sub", mine: 0, token: token({ sub: 2.5 }) },
  ])("$title writes nothing", async ({ mine, token: stored }) => {
    const { host, store } = setUp({ myUserId: () => mine, getToken: () => stored });
    expect(store.currentUserId()).toBe(0);
    await store.appendHistory(BUDDY, record("a", NOON));
    await store.flushAll();
    expect(host.fs.list()).toEqual([]);
  });

  it("takes the token's sub before the profile's id", async () => {
    const { host, store } = setUp({ getToken: () => token({ sub: "42" }) });
    expect(store.currentUserId()).toBe(42);
    await store.appendHistory(BUDDY, record("a", NOON));
    await store.flushAll();
    expect(host.fs.exists(dayPath(DAY, 42))).toBe(true);
    expect(host.fs.exists(conversationDir())).toBe(false);
  });
});
