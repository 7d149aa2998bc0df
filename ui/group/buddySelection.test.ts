import { describe, expect, it } from "vitest";

import {
  canCreateGroup,
  handOverGroupChat,
  type HandOverPorts,
  toggleBuddySelection,
} from "./buddySelection";

function ports(options: { notTaken?: boolean; closeFails?: boolean } = {}) {
  const calls: string[] = [];
  const host: HandOverPorts = {
    async emitToMainWindow(event, payload) {
      calls.push(`emit ${event} ${JSON.stringify(payload)}`);
      return !options.notTaken;
    },
    async closeOwnWindow() {
      calls.push("close");
      if (options.closeFails) throw new Error("close failed");
    },
  };
  return { calls, host };
}

describe("the picker's selection", () => {
  it.each([
    { ticks: [1, 2, 3, 1, 1], order: [2, 3, 1] },
    { ticks: [3, 3], order: [] },
    { ticks: [5, 4, 5, 6], order: [4, 6] },
  ])("ticks $ticks keep $order", ({ ticks, order }) => {
    expect(ticks.reduce<number[]>(toggleBuddySelection, [])).toEqual(order);
  });

  it("leaves the old selection unchanged", () => {
    const old = [1, 2];
    toggleBuddySelection(old, 3);
    toggleBuddySelection(old, 1);
    expect(old).toEqual([1, 2]);
  });

  it.each([
    [[], false, false],
    [[1], false, false],
    [[1, 2], false, true],
    [[1, 2, 3], false, true],
    [[1, 2], true, false],
  ])("selection %j, creating %s: Create enabled %s", (selected, creating, enabled) => {
    expect(canCreateGroup(selected, creating)).toBe(enabled);
  });
});

describe("handing the choice to the main window", () => {
  it("emits the ids in ticking order, then closes", async () => {
    const { calls, host } = ports();
    expect(await handOverGroupChat([3, 1], host)).toBe("closed");
    expect(calls).toEqual(['emit start-group-chat {"selectedUserIds":[3,1]}', "close"]);
  });

  it.each([
    [{ notTaken: true }, [1, 2], "notTaken", 1],
    [{ closeFails: true }, [1, 2], "closeFailed", 2],
    [{}, [1], "tooFew", 0],
  ])("with %j and %j gives %s after %i calls", async (options, selected, outcome, count) => {
    const { calls, host } = ports(options);
    expect(await handOverGroupChat(selected, host)).toBe(outcome);
    expect(calls).toHaveLength(count);
  });
});
