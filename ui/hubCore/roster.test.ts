import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import * as service from "../service";
import { createRoster, type Roster } from "./roster";

vi.mock("../service", async (importOriginal) => ({
  ...(await importOriginal<typeof service>()),
  listBuddies: vi.fn(),
  listPending: vi.fn(),
}));

const listBuddies = vi.mocked(service.listBuddies);
const listPending = vi.mocked(service.listPending);
const bob = { userId: 2, displayName: "Bob", imId: "234 567 891" };
const dave = { userId: 4, displayName: "Dave", imId: "456 789 123" };

let shown: { buddies?: unknown; pending?: unknown; loading: boolean[] };
let banner: unknown[];
let roster: Roster;

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  listBuddies.mockResolvedValue([bob]);
  listPending.mockResolvedValue([dave]);
  shown = { loading: [] };
  banner = [];
  roster = createRoster({
    set: {
      setBuddies: (value) => void (shown.buddies = value),
      setPending: (value) => void (shown.pending = value),
      setLoading: (value) => void shown.loading.push(value as boolean),
    },
    clearError: () => banner.push("cleared"),
    showError: (_err, opts) => banner.push(opts),
  });
});

// The next buddy list comes when the test says.
function holdBuddies(): (list: service.Buddy[]) => void {
  let finish: (list: service.Buddy[]) => void = () => undefined;
  listBuddies.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
  return (list) => finish(list);
}

afterEach(() => {
  roster.stop();
  vi.useRealTimers();
});

describe("refresh", () => {
  it("shows both lists with loading around it, and knows the buddies by id", async () => {
    expect(await roster.refresh()).toEqual([dave]);
    expect(shown).toEqual({ buddies: [bob], pending: [dave], loading: [true, false] });
    expect(banner).toEqual(["cleared"]);
    expect(roster.buddyById(2)).toBe(bob);
    expect(roster.buddyById(4)).toBeUndefined();
  });

  it("never fails: a failure shows in the banner and gives no pending requests", async () => {
    listPending.mockRejectedValue(new Error("down"));
    expect(await roster.refresh()).toEqual([]);
    expect(banner).toEqual(["cleared", { actionKey: "actions.fetchBuddyList" }]);
    expect(shown.loading).toEqual([true, false]);
  });
});

describe("refreshSoon", () => {
  it("joins the requests of 250 ms into one refresh", async () => {
    roster.refreshSoon();
    await vi.advanceTimersByTimeAsync(200);
    roster.refreshSoon();
    expect(roster.inspect().refreshAt).not.toBeNull();
    await vi.advanceTimersByTimeAsync(50);
    expect(listBuddies).toHaveBeenCalledTimes(1);
    expect(roster.inspect().refreshAt).toBeNull();
  });

  it("gives requests during a running refresh exactly one more", async () => {
    const finish = holdBuddies();
    roster.refreshSoon();
    await vi.advanceTimersByTimeAsync(250);
    roster.refreshSoon();
    roster.refreshSoon();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(listBuddies).toHaveBeenCalledTimes(1);
    finish([bob]);
    await vi.advanceTimersByTimeAsync(250);
    expect(listBuddies).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(listBuddies).toHaveBeenCalledTimes(2);
  });

  it("is dropped by stop, with the follow-up a running refresh owes", async () => {
    roster.refreshSoon();
    roster.stop();
    expect(vi.getTimerCount()).toBe(0);
    const finish = holdBuddies();
    roster.refreshSoon();
    await vi.advanceTimersByTimeAsync(250);
    roster.refreshSoon();
    roster.stop();
    finish([]);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(listBuddies).toHaveBeenCalledTimes(1);
  });
});
