import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { teardown } from "../hub";
import { openTestPage, renderHub, type TestPage } from "../hub/testKit";
import type { Buddy, PendingRequest, PresenceEntry } from "../service";
import { refreshBuddiesSoon, refreshData } from "./refresh";

const api = vi.hoisted(() => ({
  listBuddies: vi.fn<() => Promise<Buddy[]>>(),
  listPending: vi.fn<() => Promise<PendingRequest[]>>(),
  getAllPresence: vi.fn<() => Promise<PresenceEntry[]>>(),
}));
vi.mock("../service/api", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...api,
}));

const bob: Buddy = { userId: 2, displayName: "Bob", imId: "234 567 891" };
const carol: Buddy = { userId: 3, displayName: "Carol", imId: "345 678 912" };
const dave: PendingRequest = { userId: 4, displayName: "Dave", imId: "456 789 123" };

let page: TestPage;

beforeEach(() => {
  page = openTestPage();
  for (const mock of Object.values(api)) mock.mockReset();
  api.listBuddies.mockResolvedValue([bob]);
  api.listPending.mockResolvedValue([dave]);
  api.getAllPresence.mockResolvedValue([]);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("refreshBuddiesSoon", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it("makes three requests within 250 ms one pair of requests", async () => {
    const { hub } = renderHub();
    refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(100));
    refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(100));
    refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(49));
    expect(api.listBuddies).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);
    expect(api.listPending).toHaveBeenCalledTimes(1);
    expect(api.getAllPresence).not.toHaveBeenCalled();
    expect(hub().view.buddies).toEqual([bob]);
  });

  it("gives requests during a running refresh exactly one more, 250 ms after it ends", async () => {
    const { hub } = renderHub();
    const first = deferred<Buddy[]>();
    api.listBuddies.mockReturnValueOnce(first.promise);
    refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);

    for (let i = 0; i < 3; i += 1) refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);

    api.listBuddies.mockResolvedValue([bob, carol]);
    await act(async () => first.resolve([bob]));
    await act(() => vi.advanceTimersByTimeAsync(249));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(api.listBuddies).toHaveBeenCalledTimes(2);
    expect(hub().view.buddies).toEqual([bob, carol]);
  });

  it("is cancelled by the teardown, also its follow-up", async () => {
    const { hub } = renderHub();
    refreshBuddiesSoon(hub());
    teardown(hub());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).not.toHaveBeenCalled();

    const running = deferred<Buddy[]>();
    api.listBuddies.mockReturnValueOnce(running.promise);
    refreshBuddiesSoon(hub());
    await act(() => vi.advanceTimersByTimeAsync(250));
    refreshBuddiesSoon(hub());
    teardown(hub());
    await act(async () => running.resolve([]));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);
  });
});

describe("refreshData", () => {
  it("at start-up loads buddies, pending requests and presence in one step", async () => {
    api.getAllPresence.mockResolvedValue([
      { userId: 2, state: "online", note: "hi", nowPlaying: "", avatarVersion: 3, device: "web" },
      { userId: 3, state: "away" } as PresenceEntry,
      { userId: 2, state: "busy" } as PresenceEntry,
    ]);
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { hub } = renderHub();
    expect(hub().view.loading).toBe(true);
    let pending: PendingRequest[] = [];
    await act(async () => {
      pending = await refreshData(hub(), { initial: true });
    });
    expect(pending).toEqual([dave]);
    const { view } = hub();
    expect([view.buddies, view.pending, view.loading]).toEqual([[bob], [dave], false]);
    // A later item of the same user replaces the earlier one whole; fields are taken as given.
    expect([...view.presence]).toEqual([
      [
        2,
        {
          state: "busy",
          note: undefined,
          nowPlaying: undefined,
          avatarVersion: undefined,
          device: undefined,
        },
      ],
      [
        3,
        {
          state: "away",
          note: undefined,
          nowPlaying: undefined,
          avatarVersion: undefined,
          device: undefined,
        },
      ],
    ]);
    expect(log).toHaveBeenCalledWith(
      "[MainWindow] Loaded initial data: buddies, pending, presence for",
      3,
      "users",
    );
  });

  it.each(["listBuddies", "listPending", "getAllPresence"] as const)(
    "at start-up signs the user out when %s fails, replacing nothing",
    async (failing) => {
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      api[failing].mockRejectedValue(new Error("503 maintenance"));
      const onLogout = vi.fn();
      const { hub } = renderHub(onLogout);
      let pending: PendingRequest[] | undefined;
      await act(async () => {
        pending = await refreshData(hub(), { initial: true });
      });
      expect(pending).toEqual([]);
      expect(onLogout).toHaveBeenCalledTimes(1);
      expect(hub().refs.reconnectAllowedRef.current).toBe(false);
      expect([hub().view.buddies, hub().view.pending, hub().view.loading]).toEqual([[], [], false]);
      expect(hub().view.errorText).toBeNull();
    },
  );

  it("later shows the fetch error and keeps the lists as they were", async () => {
    const onLogout = vi.fn();
    const { hub } = renderHub(onLogout);
    await act(async () => void (await refreshData(hub())));
    api.listPending.mockRejectedValue(new TypeError("Failed to fetch"));
    api.listBuddies.mockResolvedValue([bob, carol]);
    let pending: PendingRequest[] | undefined;
    await act(async () => {
      pending = await refreshData(hub());
    });
    expect(pending).toEqual([]);
    expect(onLogout).not.toHaveBeenCalled();
    expect(hub().view.buddies).toEqual([bob]);
    expect(hub().view.errorText).toBe(
      "Can’t connect to the server to fetch the buddy list. Check your network and try again.",
    );
    expect(hub().view.loading).toBe(false);
  });

  it("hides the banner and shows the loading line while it runs", async () => {
    const { hub } = renderHub();
    act(() => hub().set.setErrorText("old"));
    const held = deferred<Buddy[]>();
    api.listBuddies.mockReturnValueOnce(held.promise);
    let running: Promise<PendingRequest[]> = Promise.resolve([]);
    act(() => {
      running = refreshData(hub());
    });
    expect([hub().view.errorText, hub().view.loading]).toEqual([null, true]);
    await act(async () => {
      held.resolve([carol]);
      await running;
    });
    expect([hub().view.buddies, hub().view.loading]).toEqual([[carol], false]);
  });

  it("shows a reply that is not a list as an empty one", async () => {
    api.listBuddies.mockResolvedValue({ error: "odd" } as unknown as Buddy[]);
    const { hub } = renderHub();
    await act(async () => void (await refreshData(hub())));
    expect(hub().view.buddies).toEqual([]);
    expect(hub().view.pending).toEqual([dave]);
  });
});
