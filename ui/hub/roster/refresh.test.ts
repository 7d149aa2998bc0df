import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { teardown } from "../teardown";
import { openTestPage, type TestPage } from "../../testing";
import { renderHub } from "../testSupport";
import type { Buddy, PendingRequest, PresenceEntry } from "../../service";
import { refreshAtStartup, type StartupRefresh } from "./refresh";

const api = vi.hoisted(() => ({
  listBuddies: vi.fn<() => Promise<Buddy[]>>(),
  listPending: vi.fn<() => Promise<PendingRequest[]>>(),
  getAllPresence: vi.fn<() => Promise<PresenceEntry[]>>(),
}));
vi.mock("../../service/api", async (importOriginal) => ({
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
    hub().roster.refreshSoon();
    await act(() => vi.advanceTimersByTimeAsync(100));
    hub().roster.refreshSoon();
    await act(() => vi.advanceTimersByTimeAsync(100));
    hub().roster.refreshSoon();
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
    hub().roster.refreshSoon();
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);

    for (let i = 0; i < 3; i += 1) hub().roster.refreshSoon();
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
    hub().roster.refreshSoon();
    teardown(hub());
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).not.toHaveBeenCalled();

    const running = deferred<Buddy[]>();
    api.listBuddies.mockReturnValueOnce(running.promise);
    hub().roster.refreshSoon();
    await act(() => vi.advanceTimersByTimeAsync(250));
    hub().roster.refreshSoon();
    teardown(hub());
    await act(async () => running.resolve([]));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(api.listBuddies).toHaveBeenCalledTimes(1);
  });
});

describe("refreshAtStartup", () => {
  const SERVER = "The server is having problems right now. Try again soon.";

  it("loads buddies, pending requests and presence in one step", async () => {
    api.getAllPresence.mockResolvedValue([
      { userId: 2, state: "online", note: "hi", nowPlaying: "", avatarVersion: 3, device: "web" },
      { userId: 3, state: "away" } as PresenceEntry,
      { userId: 2, state: "busy" } as PresenceEntry,
    ]);
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    const { hub } = renderHub();
    expect(hub().view.loading).toBe(true);
    let outcome: StartupRefresh | undefined;
    await act(async () => {
      outcome = await refreshAtStartup(hub(), () => true);
    });
    expect(outcome).toBe("loaded");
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

  // Which of the three requests fails does not matter; what the failure was does.
  describe.each(["listBuddies", "listPending", "getAllPresence"] as const)(
    "when %s fails",
    (failing) => {
      it.each([
        ["403", new Error("403 forbidden")],
        ["an unreadable reply", new SyntaxError("Unexpected token <")],
      ])("with %s, signs the user out, replacing nothing", async (_name, error) => {
        vi.spyOn(console, "error").mockImplementation(() => undefined);
        api[failing].mockRejectedValue(error);
        const onLogout = vi.fn();
        const { hub } = renderHub(onLogout);
        let outcome: StartupRefresh | undefined;
        await act(async () => {
          outcome = await refreshAtStartup(hub(), () => true);
        });
        expect(outcome).toBe("signed out");
        expect(onLogout).toHaveBeenCalledTimes(1);
        expect(hub().connection.inspect().reconnectAllowed).toBe(false);
        expect([hub().view.buddies, hub().view.pending, hub().view.loading]).toEqual([
          [],
          [],
          false,
        ]);
        expect(hub().view.errorText).toBeNull();
      });

      it("with 401, leaves the session to the re-authentication", async () => {
        vi.spyOn(console, "warn").mockImplementation(() => undefined);
        api[failing].mockRejectedValue(new Error("401 bad token"));
        const onLogout = vi.fn();
        const { hub } = renderHub(onLogout);
        let outcome: StartupRefresh | undefined;
        await act(async () => {
          outcome = await refreshAtStartup(hub(), () => true);
        });
        expect(outcome).toBe("token refused");
        expect(onLogout).not.toHaveBeenCalled();
        expect(hub().connection.inspect().reconnectAllowed).toBe(true);
        expect(hub().view.errorText).toBeNull();
      });

      it.each([
        ["a 503", new Error("503 maintenance"), SERVER],
        [
          "no answer",
          new TypeError("Load failed"),
          "Can’t connect to the server to fetch the buddy list. Check your network and try again.",
        ],
      ])(
        "with %s, says so and asks again on the reconnect delays",
        async (_name, error, banner) => {
          vi.useFakeTimers();
          vi.spyOn(console, "warn").mockImplementation(() => undefined);
          api[failing].mockRejectedValue(error);
          const onLogout = vi.fn();
          const { hub } = renderHub(onLogout);
          let outcome: StartupRefresh | undefined;
          const running = refreshAtStartup(hub(), () => true).then((result) => (outcome = result));
          const calls = () => api[failing].mock.calls.length;
          await act(() => vi.advanceTimersByTimeAsync(0));
          expect(calls()).toBe(1);
          expect([hub().view.errorText, hub().view.loading]).toEqual([banner, true]);
          for (const delay of [500, 1000, 2000, 4000, 8000, 10_000, 10_000]) {
            const before = calls();
            await act(() => vi.advanceTimersByTimeAsync(delay - 1));
            expect(calls()).toBe(before);
            await act(() => vi.advanceTimersByTimeAsync(1));
            expect(calls()).toBe(before + 1);
          }
          api[failing].mockReset();
          api.listBuddies.mockResolvedValue([bob]);
          api.listPending.mockResolvedValue([dave]);
          api.getAllPresence.mockResolvedValue([]);
          await act(() => vi.advanceTimersByTimeAsync(10_000));
          await act(() => running);
          expect(outcome).toBe("loaded after waiting");
          expect(onLogout).not.toHaveBeenCalled();
          const { view } = hub();
          expect([view.buddies, view.pending, view.loading, view.errorText]).toEqual([
            [bob],
            [dave],
            false,
            null,
          ]);
        },
      );
    },
  );

  it("stops asking once the view has gone away", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    api.listBuddies.mockRejectedValue(new Error("503 maintenance"));
    let mounted = true;
    const { hub } = renderHub();
    const running = refreshAtStartup(hub(), () => mounted);
    await act(() => vi.advanceTimersByTimeAsync(0));
    mounted = false;
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(await running).toBe("left");
    expect(api.listBuddies).toHaveBeenCalledTimes(1);
  });
});

describe("refreshData", () => {
  it("later shows the fetch error and keeps the lists as they were", async () => {
    const onLogout = vi.fn();
    const { hub } = renderHub(onLogout);
    await act(async () => void (await hub().roster.refresh()));
    api.listPending.mockRejectedValue(new TypeError("Failed to fetch"));
    api.listBuddies.mockResolvedValue([bob, carol]);
    let pending: PendingRequest[] | undefined;
    await act(async () => {
      pending = await hub().roster.refresh();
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
    act(() => hub().notices.showErrorText("old"));
    const held = deferred<Buddy[]>();
    api.listBuddies.mockReturnValueOnce(held.promise);
    let running: Promise<PendingRequest[]> = Promise.resolve([]);
    act(() => {
      running = hub().roster.refresh();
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
    await act(async () => void (await hub().roster.refresh()));
    expect(hub().view.buddies).toEqual([]);
    expect(hub().view.pending).toEqual([dave]);
  });
});
