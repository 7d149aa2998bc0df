import { describe, expect, it } from "vitest";

import type { Buddy } from "../service";
import {
  buddyRowParts,
  detailText,
  hasUnread,
  statusLabelKey,
  visibleBuddies,
} from "./buddyListModel";
import type { PresenceInfo } from "./presenceMap";
import { truncateText } from "./text";

const buddy = (userId: number, displayName: unknown, imId: unknown = `${userId}00 000 000`) =>
  ({ userId, displayName, imId }) as Buddy;

const names = (list: Buddy[]) => list.map((entry) => entry.displayName);

describe("visibleBuddies", () => {
  const jane = buddy(1, "Jane Smith", "483 921 774");
  const bob = buddy(2, "Bob");
  const alice = buddy(3, "alice");
  const zed = buddy(4, "Zed");
  const nameless = buddy(5, null, "555 000 111");
  const odd = buddy(6, "Odd");
  const twin1 = buddy(7, "Twin", "1");
  const twin2 = buddy(8, "Twin", "2");
  const presence = new Map<number, PresenceInfo>([
    [1, { state: "busy", note: "In a meeting" }],
    [2, { state: "online" }],
    [3, { state: "online", nowPlaying: "Blue Song" }],
    [4, { state: "away" }],
    [6, { state: "dancing" }],
    [7, { state: "away" }],
    [8, { state: "away" }],
  ]);
  const all = [jane, bob, alice, zed, nameless, odd, twin1, twin2];

  it.each([
    {
      title: "no search: by presence rank, then by name as a person alphabetises",
      query: "",
      expected: ["alice", "Bob", "Twin", "Twin", "Zed", "Jane Smith", null, "Odd"],
    },
    {
      title: "a search spanning the name and the IM ID",
      query: "smith 483",
      expected: ["Jane Smith"],
    },
    { title: "trimmed and in any case", query: "  ALICE ", expected: ["alice"] },
    { title: "the status message", query: "meeting", expected: ["Jane Smith"] },
    { title: "the now-playing text", query: "blue song", expected: ["alice"] },
    { title: "a record without a name, by its IM ID", query: "555 000", expected: [null] },
    { title: "nothing matching", query: "nobody", expected: [] },
  ])("$title", ({ query, expected }) => {
    expect(names(visibleBuddies(all, presence, query))).toEqual(expected);
  });

  it("keeps the service's order for equal rank and name", () => {
    expect(visibleBuddies([twin2, twin1], presence, "").map((entry) => entry.imId)).toEqual([
      "2",
      "1",
    ]);
    expect(visibleBuddies([twin1, twin2], presence, "").map((entry) => entry.imId)).toEqual([
      "1",
      "2",
    ]);
  });

  it("puts a buddy without presence and one with an unknown state last, with the offline ones", () => {
    const shown = visibleBuddies([odd, nameless, bob], presence, "");
    expect(names(shown)).toEqual(["Bob", null, "Odd"]);
  });

  it("orders the same list anew when only presence changes", () => {
    const list = [zed, bob, alice, twin2, twin1];
    expect(names(visibleBuddies(list, presence, ""))).toEqual([
      "alice",
      "Bob",
      "Twin",
      "Twin",
      "Zed",
    ]);
    const changed = new Map(presence).set(4, { state: "online" }).set(3, { state: "busy" });
    const shown = visibleBuddies(list, changed, "");
    expect(names(shown)).toEqual(["Bob", "Zed", "Twin", "Twin", "alice"]);
    expect(shown.slice(2, 4).map((entry) => entry.imId)).toEqual(["2", "1"]);
    expect(names(visibleBuddies(list, changed, "i"))).toEqual(["Twin", "Twin", "alice"]);
  });

  it("does not fail on records that are not objects or hold other types", () => {
    const bad = [null, 7, { userId: "9", displayName: 42, imId: ["x"] }] as unknown as Buddy[];
    expect(visibleBuddies(bad, presence, "42")).toHaveLength(1);
    expect(visibleBuddies(bad, presence, "")).toHaveLength(3);
  });
});

describe("the detail line", () => {
  const ann = buddy(1, "Ann", " 123 456 789 ");
  it.each([
    { info: { state: "busy", note: "In a meeting", nowPlaying: "Song" }, expected: "In a meeting" },
    { info: { state: "online", note: "In a meeting", nowPlaying: "Song" }, expected: "♪ Song" },
    { info: { state: "away", note: "", nowPlaying: "Song" }, expected: "♪ Song" },
    { info: { state: "away", note: "Lunch", nowPlaying: "" }, expected: "Lunch" },
    { info: { state: "online", note: "   ", nowPlaying: " " }, expected: "123 456 789" },
    { info: { state: "offline", note: "Gone" }, expected: "Gone" },
    { info: {}, expected: "123 456 789" },
    { info: { state: 3, note: 5 }, expected: "5" },
  ])("$info gives $expected", ({ info, expected }) => {
    expect(detailText(ann, info)).toBe(expected);
  });

  it("shows the untrimmed note as the row's hover text, and none without a note", () => {
    expect(buddyRowParts(ann, { note: "  away  " }).hover).toBe("  away  ");
    expect(buddyRowParts(ann, { note: "" }).hover).toBeUndefined();
  });

  it("cuts the shown detail at 25 units, counting the music mark", () => {
    const exact = "x".repeat(23);
    expect(buddyRowParts(ann, { state: "online", nowPlaying: exact }).shownDetail).toBe(
      `♪ ${exact}`,
    );
    const parts = buddyRowParts(ann, { state: "online", nowPlaying: `${exact}y` });
    expect(parts.shownDetail).toBe(`♪ ${"x".repeat(20)}...`);
    expect(parts.detail).toBe(`♪ ${exact}y`);
  });

  it.each([
    ["online", "buddies.status.online"],
    ["away", "buddies.status.away"],
    ["busy", "buddies.status.busy"],
    ["offline", "buddies.status.offline"],
    ["invisible", "buddies.status.offline"],
  ])("labels %s with %s", (state, key) => {
    expect(statusLabelKey(state)).toBe(key);
  });
});

describe("truncateText", () => {
  it.each([
    [undefined, 25, ""],
    ["   ", 25, ""],
    ["  short  ", 25, "short"],
    ["a".repeat(25), 25, "a".repeat(25)],
    ["a".repeat(26), 25, `${"a".repeat(22)}...`],
    ["abcdef", 5, "ab..."],
  ])("%j at %i gives %j", (text, max, expected) => {
    expect(truncateText(text, max)).toBe(expected);
  });
});

describe("hasUnread", () => {
  it.each([
    [{ "7": 1 }, 7, true],
    [{ "7": 12 }, 7, true],
    [{ "7": 0 }, 7, false],
    [{ "7": -1 }, 7, false],
    [{}, 7, false],
    [null, 7, false],
    [{ "7": "2" }, 7, true],
  ])("%j for %i: %s", (counts, userId, expected) => {
    expect(hasUnread(counts, userId)).toBe(expected);
  });
});
