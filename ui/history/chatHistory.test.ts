process.env.TZ = "Europe/Copenhagen";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { startOfTodayMs } from "./days";
import {
  BUDDY,
  dayPath,
  dayText,
  HISTORY,
  latestPath,
  localTime,
  ME,
  record,
  setUp,
  tearDown,
} from "./testSupport";

const TODAY = "2024-03-14";
const NOW = localTime(2024, 3, 14, 18);
const MIDNIGHT = localTime(2024, 3, 14, 0);

let warn: ReturnType<typeof vi.spyOn>;
let log: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
  log = vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(tearDown);

const answer = (reply: object) => Promise.resolve(reply);
const failing = () => vi.fn(() => Promise.reject(new Error("500 Internal Server Error")));

// Service entries spread over three days, one minute apart, ending now.
const serviceEntries = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    id: `s${i}`,
    fromUserId: i % 2 === 0 ? BUDDY : ME,
    body: `body ${i}`,
    tsUnix: Math.floor(NOW / 1000) - (count - 1 - i) * 300,
    attachments: [],
  }));

describe("loadChatHistory from the service", () => {
  it("copies the answer into the day files and answers with the newest part", async () => {
    const entries = serviceEntries(700);
    const getMessageHistory = vi.fn(() => Promise.resolve({ messages: entries }));
    const { host, store, ids } = setUp({ getMessageHistory });

    const batch = await store.loadChatHistory(BUDDY, 700);
    await store.flushAll();

    expect(getMessageHistory).toHaveBeenCalledWith(BUDDY, undefined, 700);
    expect(batch.isFallback).toBe(false);
    expect(batch.dayKey).toBe(TODAY);
    expect(batch.cutoffTs).toBeUndefined();
    expect(batch.messages.map((entry) => entry.id)).toEqual(
      entries.slice(-500).map((entry) => entry.id),
    );
    expect(batch.messages[1]).toEqual({
      id: "s201",
      dir: "out",
      body: "body 201",
      ts: (entries[201]?.tsUnix ?? 0) * 1000,
      attachments: [],
    });
    expect(batch.messages[0]?.dir).toBe("in");
    expect(log).toHaveBeenCalledWith(
      `[MainWindow] Loaded 700 messages from server for buddy ${BUDDY}`,
    );

    const prefix = `${HISTORY}/u_${ME}/b_${BUDDY}/2024-`;
    const dayFiles = host.fs.list().filter((path) => path.startsWith(prefix));
    expect(dayFiles).toEqual([dayPath("2024-03-12"), dayPath("2024-03-13"), dayPath(TODAY)]);
    const stored = dayFiles.flatMap((path) => ids(path));
    expect(stored).toEqual(stored.filter((id, i) => stored.indexOf(id) === i));
    expect(ids(dayPath(TODAY)).at(-1)).toBe("s699");
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: TODAY });

    await store.loadChatHistory(BUDDY, 700);
    await store.flushAll();
    expect(dayFiles.flatMap((path) => ids(path))).toEqual(stored);
  });

  it.each([
    { limit: 5000, asked: 1000, answered: 500 },
    { limit: undefined, asked: 250, answered: 250 },
    { limit: 0, asked: 250, answered: 250 },
    { limit: 3, asked: 3, answered: 3 },
    { limit: -4, asked: 1, answered: 1 },
  ])("limit $limit asks for $asked and answers at most $answered", async (row) => {
    const getMessageHistory = vi.fn(() => Promise.resolve({ messages: serviceEntries(1000) }));
    const { store } = setUp({ getMessageHistory });
    const batch = await store.loadChatHistory(BUDDY, row.limit);
    expect(getMessageHistory).toHaveBeenCalledWith(BUDDY, undefined, row.asked);
    expect(batch.messages).toHaveLength(row.answered);
  });
});

describe("loadChatHistory from the local files", () => {
  it("answers with today's records, marked as fallback, when the service fails", async () => {
    const { host, store } = setUp({ getMessageHistory: failing() });
    const today = [record("a", NOW - 3), record("b", NOW - 2), record("c", NOW - 1)];
    host.fs.write(dayPath(TODAY), dayText(today));
    host.fs.write(latestPath(), JSON.stringify({ day: TODAY }));
    expect(await store.loadChatHistory(BUDDY, 250)).toEqual({
      messages: today,
      isFallback: true,
      dayKey: TODAY,
    });
    expect(warn).toHaveBeenCalledWith(
      "[MainWindow] Failed to load history from server, falling back to local files:",
      expect.any(Error),
    );
  });

  it.each([
    { title: "the service fails", getMessageHistory: failing() },
    { title: "the service has nothing", getMessageHistory: () => answer({ messages: [] }) },
    { title: "the reply has no list", getMessageHistory: () => answer({}) },
  ])("answers with the last ten of an earlier day when $title", async (row) => {
    const { host, store } = setUp({ getMessageHistory: row.getMessageHistory });
    const earlier = Array.from({ length: 40 }, (_, i) =>
      record(`e${i}`, localTime(2024, 3, 11, 9) + i),
    );
    host.fs.write(dayPath("2024-03-11"), dayText(earlier));
    host.fs.write(latestPath(), JSON.stringify({ day: "2024-03-11" }));
    const batch = await store.loadChatHistory(BUDDY, 250);
    expect(batch).toEqual({
      messages: earlier.slice(-10),
      isFallback: true,
      dayKey: "2024-03-11",
      cutoffTs: MIDNIGHT,
    });
    expect(batch.cutoffTs).toBe(startOfTodayMs());
  });

  it.each([
    { title: "no history at all", files: {} },
    {
      title: "latest.json naming an empty day",
      files: { [latestPath()]: '{"day":"2024-03-11"}', [dayPath("2024-03-11")]: "[]" },
    },
  ])("answers with an empty fallback for $title", async ({ files }) => {
    const { host, store } = setUp({ getMessageHistory: failing() });
    for (const [path, text] of Object.entries(files)) host.fs.write(path, text);
    expect(await store.loadChatHistory(BUDDY, 250)).toEqual({ messages: [], isFallback: true });
  });

  it("answers empty, not as fallback, and asks nobody without an own id", async () => {
    const getMessageHistory = failing();
    const { host, store } = setUp({ myUserId: () => 0, getMessageHistory });
    expect(await store.loadChatHistory(BUDDY, 250)).toEqual({ messages: [], isFallback: false });
    expect(getMessageHistory).not.toHaveBeenCalled();
    expect(host.fs.list()).toEqual([]);
  });
});
