process.env.TZ = "Europe/Copenhagen";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { type AppendsDeps, createAppends } from "./appends";
import {
  BUDDY,
  dayPath,
  dayText,
  idsIn,
  latestPath,
  localTime,
  ME,
  record,
  setUpStoreContext,
  tearDown,
  useTestClock,
} from "./testSupport";

const DAY = "2024-03-14";
const NOON = localTime(2024, 3, 14, 12);

beforeEach(useTestClock);

afterEach(tearDown);

function setUpAppends(overrides: Partial<AppendsDeps> = {}) {
  const { context, ...setup } = setUpStoreContext(() => Date.now());
  const retryPendingChatHistory = vi.fn(() => Promise.resolve());
  const deps: AppendsDeps = { ...context, retryPendingChatHistory, ...overrides };
  return { ...setup, deps, appends: createAppends(deps) };
}

describe("appendRecords", () => {
  it("keeps the order of the calls while the first waits for a kept section's retry", async () => {
    let retried: () => void = () => undefined;
    const retry = new Promise<void>((resolve) => (retried = resolve));
    const { host, legacy, flush, appends } = setUpAppends({
      retryPendingChatHistory: vi.fn().mockReturnValueOnce(retry).mockResolvedValue(undefined),
    });
    const first = appends.appendRecords(BUDDY, [record("a", NOON)]);
    const second = appends.appendRecords(BUDDY, [record("b", NOON - 1)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(legacy.migrate).not.toHaveBeenCalled();
    retried();
    await Promise.all([first, second]);
    await flush();
    expect(idsIn(host, dayPath(DAY))).toEqual(["a", "b"]);
  });

  it("owes the day to latest.json while the older file is not migrated", async () => {
    const { host, legacy, flush, appends } = setUpAppends();
    vi.mocked(legacy.migrate).mockResolvedValueOnce(false);
    await appends.appendRecords(BUDDY, [record("a", NOON)]);
    await flush();
    expect(legacy.oweLatestDay).toHaveBeenCalledExactlyOnceWith(ME, BUDDY, DAY);
    expect(host.fs.exists(latestPath())).toBe(false);
    expect(idsIn(host, dayPath(DAY))).toEqual(["a"]);
    await appends.appendRecords(BUDDY, [record("b", NOON)]);
    await flush();
    expect(JSON.parse(host.fs.read(latestPath()) ?? "")).toEqual({ day: DAY });
  });

  it("keeps the day's list itself when it adds nothing", async () => {
    const { host, deps, appends } = setUpAppends();
    host.fs.write(dayPath(DAY), dayText([record("a", NOON)]));
    await deps.days.ensureDay(ME, BUDDY, DAY);
    const before = deps.days.list(ME, BUDDY, DAY);
    await appends.appendRecords(BUDDY, [record("a", NOON + 1, { body: "again" })]);
    expect(deps.days.list(ME, BUDDY, DAY)).toBe(before);
  });

  it("never fails, also when the day cannot be loaded", async () => {
    const { host, appends } = setUpAppends();
    host.fs.failWhen((call) => call.op === "createDirectory");
    await expect(appends.appendRecords(BUDDY, [record("a", NOON)])).resolves.toBeUndefined();
  });

  it.each([
    { title: "without an own id", me: 0, records: [record("a", NOON)] },
    {
      title: "without a record",
      me: ME,
      records: ["text" as unknown as ReturnType<typeof record>],
    },
  ])("starts no work $title", async ({ me, records }) => {
    const { host, tracked, appends } = setUpAppends({ currentUserId: () => me });
    await appends.appendRecords(BUDDY, records);
    expect(tracked).toEqual([]);
    expect(host.fs.history).toEqual([]);
  });
});

describe("whenAppended", () => {
  it("settles with the running append of the id, and at once for an id not on its way", async () => {
    const { appends } = setUpAppends({
      retryPendingChatHistory: () => new Promise((resolve) => setTimeout(resolve, 100)),
    });
    const append = appends.appendRecords(BUDDY, [record("a", NOON)]);
    const settled: string[] = [];
    void appends.whenAppended(ME, BUDDY, "a").then(() => settled.push("a"));
    void appends.whenAppended(ME, BUDDY, "b").then(() => settled.push("b"));
    await vi.advanceTimersByTimeAsync(99);
    expect(settled).toEqual(["b"]);
    await vi.advanceTimersByTimeAsync(1);
    await append;
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toEqual(["b", "a"]);
  });
});
