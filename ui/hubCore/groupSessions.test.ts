import { describe, expect, it } from "vitest";

import {
  createGroupSessions,
  decideGroupWindow,
  GROUP_ASK_INTERVAL_MS,
  noteCreateRequested,
  noteJoinSent,
  notePickerOpened,
  takePickerStart,
  UNASKED_GROUP_WINDOWS_PER_MINUTE,
} from "./groupSessions";

const T0 = 1_000_000;

describe("group windows", () => {
  it("open for sessions the client joined or created, and for no other", () => {
    const sessions = createGroupSessions();
    expect(decideGroupWindow(sessions, "joined", "g1", T0)).toBe("not ours");
    expect(decideGroupWindow(sessions, "created", "g2", T0)).toBe("not ours");
    noteJoinSent(sessions, "g1");
    expect(decideGroupWindow(sessions, "joined", "g1", T0)).toBe("unasked");
    // Reported again later (the user closed its window): it may come back.
    expect(decideGroupWindow(sessions, "joined", "g1", T0 + 1)).toBe("unasked");
    expect(decideGroupWindow(sessions, "created", "g1", T0 + 2)).toBe("unasked");
    noteCreateRequested(sessions, T0);
    expect(decideGroupWindow(sessions, "created", "g3", T0 + 3)).toBe("asked");
    // One answer per request.
    expect(decideGroupWindow(sessions, "created", "g4", T0 + 4)).toBe("not ours");
  });

  it("that the user did not ask for open at most ten a minute", () => {
    const sessions = createGroupSessions();
    const decisions: string[] = [];
    for (let i = 0; i < UNASKED_GROUP_WINDOWS_PER_MINUTE + 5; i += 1) {
      noteJoinSent(sessions, `g${i}`);
      decisions.push(decideGroupWindow(sessions, "joined", `g${i}`, T0 + i));
    }
    expect(decisions.filter((d) => d === "unasked")).toHaveLength(UNASKED_GROUP_WINDOWS_PER_MINUTE);
    expect(decisions.slice(UNASKED_GROUP_WINDOWS_PER_MINUTE)).toEqual(Array(5).fill("too many"));
    // The user's own creation is not bounded; a minute later the client may open more again.
    noteCreateRequested(sessions, T0 + 20);
    expect(decideGroupWindow(sessions, "created", "mine", T0 + 21)).toBe("asked");
    expect(decideGroupWindow(sessions, "joined", "g14", T0 + 60_000)).toBe("unasked");
  });

  it("forget a create request the service never answered", () => {
    const sessions = createGroupSessions();
    noteCreateRequested(sessions, T0);
    expect(decideGroupWindow(sessions, "created", "late", T0 + 61_000)).toBe("not ours");
  });

  it("for the user's own creates count as unasked when they come faster than a person asks", () => {
    const sessions = createGroupSessions();
    const decisions: string[] = [];
    for (let i = 0; i < UNASKED_GROUP_WINDOWS_PER_MINUTE + 5; i += 1) {
      noteCreateRequested(sessions, T0 + i * 100);
      decisions.push(decideGroupWindow(sessions, "created", `c${i}`, T0 + i * 100 + 50));
    }
    expect(decisions[0]).toBe("asked");
    expect(decisions.filter((d) => d === "unasked")).toHaveLength(UNASKED_GROUP_WINDOWS_PER_MINUTE);
    expect(decisions.slice(UNASKED_GROUP_WINDOWS_PER_MINUTE + 1)).toEqual(
      Array(4).fill("too many"),
    );
    // At a person's pace they are asked for again, and not bounded.
    let at = T0 + 10_000;
    for (let i = 0; i < 3; i += 1) {
      at += GROUP_ASK_INTERVAL_MS;
      noteCreateRequested(sessions, at - 500);
      expect(decideGroupWindow(sessions, "created", `slow${i}`, at)).toBe("asked");
    }
  });
});

describe("the start-group-chat window", () => {
  it("starts one group, and again once the main window opens a new one", () => {
    const sessions = createGroupSessions();
    expect([takePickerStart(sessions), takePickerStart(sessions)]).toEqual([true, false]);
    notePickerOpened(sessions);
    expect([takePickerStart(sessions), takePickerStart(sessions)]).toEqual([true, false]);
  });
});
