import { describe, expect, it } from "vitest";

import {
  appendCachedMessages,
  type ChatMessage,
  incomingLine,
  insertChatLine,
  mergeHistoryBatch,
  readIncomingMessage,
} from "./messages";
import { startOfTodayMs } from "./time";

const BUDDY = 7;
const NOW = new Date(2026, 11, 14, 15, 0).getTime();
const TODAY = startOfTodayMs(NOW);
const context = { buddyUserId: BUDDY, buddyName: "Ann", now: NOW };

const line = (id: string, ts: number, from: ChatMessage["from"] = "buddy"): ChatMessage => ({
  id,
  from,
  body: id,
  ts,
});
const ids = (lines: readonly ChatMessage[]) => lines.map((each) => each.id);

describe("insertChatLine", () => {
  it("places a line by its time; equal times keep the order of arrival", () => {
    let lines: ChatMessage[] = [];
    for (const [id, ts] of [
      ["b", 20],
      ["a", 10],
      ["c", 20],
      ["d", 15],
    ] as const) {
      lines = insertChatLine(lines, line(id, ts));
    }
    expect(ids(lines)).toEqual(["a", "d", "b", "c"]);
  });

  const inOrder = [line("a", 10), line("b", 20), line("c", 20), line("d", 30)];
  it.each([
    ["a later line goes last", inOrder, line("n", 40), ["a", "b", "c", "d", "n"]],
    ["an earlier line goes by its time", inOrder, line("n", 15), ["a", "n", "b", "c", "d"]],
    ["an equal time goes after its equals", inOrder, line("n", 20), ["a", "b", "c", "n", "d"]],
    ["no time counts as 0", inOrder, line("n", Number.NaN), ["n", "a", "b", "c", "d"]],
    ["into an empty list", [], line("n", 5), ["n"]],
    [
      "a list out of order is sorted whole, equal times in list order",
      [line("a", 30), line("b", 10), line("c", 0), line("d", 10)],
      line("n", 10),
      ["c", "b", "d", "n", "a"],
    ],
  ])("%s, and the list given stays as it was", (_, lines, added, expected) => {
    const before = ids(lines);
    expect(ids(insertChatLine(lines, added))).toEqual(expected);
    expect(ids(lines)).toEqual(before);
  });
});

describe("mergeHistoryBatch", () => {
  const record = (id: string, ts: number, dir = "in", extra: Record<string, unknown> = {}) => ({
    id,
    dir,
    body: `text ${id}`,
    ts,
    attachments: [],
    ...extra,
  });

  it.each<[string, ChatMessage[], Record<string, unknown>, string[]]>([
    [
      "history after live lines merges by time",
      [line("live-2", TODAY + 200), line("live-1", TODAY + 50)],
      { messages: [record("h1", TODAY + 10), record("h2", TODAY + 100)], isFallback: false },
      ["h1", "live-1", "h2", "live-2"],
    ],
    [
      "a record shown already is not repeated",
      [line("m1", TODAY + 10)],
      { messages: [record("m1", TODAY + 10), record("m2", TODAY + 20)], isFallback: false },
      ["m1", "m2"],
    ],
    [
      "a live line without msgId and its stored record are one",
      [line(`in:${BUDDY}:${TODAY + 5}`, TODAY + 5)],
      { messages: [record(`in:${BUDDY}:${TODAY + 5}`, TODAY + 5)], isFallback: false },
      [`in:${BUDDY}:${TODAY + 5}`],
    ],
    [
      "equal times: divider, then history, then earlier lines",
      [line("live", TODAY)],
      { messages: [record("h", TODAY)], isFallback: true, dayKey: "2026-12-14" },
      [`sys:history:divider:${BUDDY}:${TODAY}`, "h", "live"],
    ],
    [
      "an earlier day's batch: divider below its lines, above today's",
      [line("today", TODAY + 60_000)],
      {
        messages: [record("old-1", TODAY - 86_400_000), record("old-2", TODAY - 86_000_000)],
        isFallback: true,
        dayKey: "2026-12-13",
        cutoffTs: TODAY,
      },
      ["old-1", "old-2", `sys:history:divider:${BUDDY}:${TODAY}`, "today"],
    ],
    [
      "a service batch brings no divider",
      [],
      { messages: [record("s", TODAY + 1)], isFallback: false, dayKey: "2026-12-14" },
      ["s"],
    ],
  ])("%s", (_, current, batch, expected) => {
    expect(ids(mergeHistoryBatch(current, batch, context))).toEqual(expected);
  });

  it("cuts a fallback batch without cutoffTs at the start of today, once per cutoff", () => {
    const batch = { messages: [record("t1", TODAY + 5)], isFallback: true, dayKey: "2026-12-14" };
    const first = mergeHistoryBatch([], batch, context);
    expect(first[0]).toEqual({
      id: `sys:history:divider:${BUDDY}:${TODAY}`,
      from: "system",
      body: "",
      ts: TODAY,
      system: { kind: "historyDivider", dayKey: "2026-12-14" },
    });
    const again = mergeHistoryBatch(
      first,
      { ...batch, messages: [record("t2", TODAY + 6)] },
      context,
    );
    expect(ids(again)).toEqual([`sys:history:divider:${BUDDY}:${TODAY}`, "t1", "t2"]);
  });

  it("leaves the day out of a divider that has none", () => {
    const merged = mergeHistoryBatch([], { messages: [record("x", 1)], isFallback: true }, context);
    expect(merged.find((each) => each.from === "system")?.system).toEqual({
      kind: "historyDivider",
    });
  });

  it("reads records: direction, nudges, missing ids and times", () => {
    const merged = mergeHistoryBatch(
      [],
      {
        messages: [
          { dir: "out", body: "mine", ts: TODAY + 1 },
          { id: "n1", dir: "out", messageType: "nudge", ts: TODAY + 2 },
          { id: "n2", messageType: "nudge", ts: TODAY + 3 },
          { id: "z", body: "no time" },
          "not a record",
        ],
        isFallback: false,
      },
      { ...context, buddyName: "" },
    );
    expect(merged).toEqual([
      expect.objectContaining({ id: `h:${BUDDY}:${TODAY + 1}`, from: "me", body: "mine" }),
      {
        id: "n1",
        from: "system",
        body: "",
        ts: TODAY + 2,
        system: { kind: "nudgeOut", name: "Buddy" },
      },
      expect.objectContaining({ id: "n2", system: { kind: "nudgeIn", name: "Buddy" } }),
      expect.objectContaining({ id: "z", from: "buddy", ts: NOW }),
      { id: `h:${BUDDY}:0`, from: "buddy", body: "", ts: NOW, attachments: [] },
    ]);
  });
});

describe("appendCachedMessages", () => {
  it("appends kept messages unsorted, drops empty ones, and sorts them with the next line", () => {
    const history = [line("h1", TODAY + 100)];
    const withCached = appendCachedMessages(
      history,
      BUDDY,
      [{ body: "early", ts: TODAY + 10 }, { body: "", ts: TODAY + 20 }, { body: "no time" }],
      NOW,
    );
    expect(withCached).toEqual([
      history[0],
      { id: `cached:${BUDDY}:${TODAY + 10}:early`, from: "buddy", body: "early", ts: TODAY + 10 },
      { id: `cached:${BUDDY}:0:no time`, from: "buddy", body: "no time", ts: NOW },
    ]);
    expect(ids(insertChatLine(withCached, line("next", TODAY + 50)))).toEqual([
      `cached:${BUDDY}:${TODAY + 10}:early`,
      "next",
      "h1",
      `cached:${BUDDY}:0:no time`,
    ]);
  });

  it("cuts the id's text at 32 code units", () => {
    const body = "x".repeat(40);
    const [cached] = appendCachedMessages([], BUDDY, [{ body, ts: 5 }], NOW);
    expect(cached?.id).toBe(`cached:${BUDDY}:5:${"x".repeat(32)}`);
  });

  it("takes a kept message and the same message from history or live as one", () => {
    const kept = appendCachedMessages([], BUDDY, [{ body: "hello", ts: TODAY + 10 }], NOW);
    const stored = { id: "srv-1", dir: "in", body: "hello", ts: TODAY + 10, attachments: [] };
    const merged = mergeHistoryBatch(kept, { messages: [stored], isFallback: false }, context);
    expect(ids(merged)).toEqual([`cached:${BUDDY}:${TODAY + 10}:hello`]);

    const live = readIncomingMessage(
      { fromUserId: BUDDY, body: "hello", ts: TODAY + 10, msgId: "srv-1" },
      NOW,
    );
    expect(incomingLine(kept, live)).toBeUndefined();

    const storedFirst = mergeHistoryBatch([], { messages: [stored], isFallback: false }, context);
    expect(
      ids(appendCachedMessages(storedFirst, BUDDY, [{ body: "hello", ts: TODAY + 10 }], NOW)),
    ).toEqual(["srv-1"]);
  });

  it("keeps a message with attachments beside its kept placeholder, history first", () => {
    const kept = appendCachedMessages([], BUDDY, [{ body: "[attachment]", ts: 10 }], NOW);
    const stored = {
      id: "srv-2",
      body: "[attachment]",
      ts: 10,
      attachments: [{ id: "a1", mime: "image/png", filename: "p.png", sha256: "ab" }],
    };
    expect(ids(mergeHistoryBatch(kept, { messages: [stored] }, context))).toEqual([
      "srv-2",
      `cached:${BUDDY}:10:[attachment]`,
    ]);
  });
});

describe("received messages", () => {
  it("gives a message without msgId the id of sender and time, and reads fields safely", () => {
    expect(readIncomingMessage({ fromUserId: "7", body: 5, attachments: "x" }, NOW)).toEqual({
      fromUserId: 7,
      body: "5",
      ts: NOW,
      msgId: `in:7:${NOW}`,
      attachments: [],
    });
  });

  it("adds nothing for an id shown already", () => {
    const message = readIncomingMessage({ fromUserId: BUDDY, body: "x", ts: 3, msgId: "m" }, NOW);
    expect(incomingLine([line("m", 3)], message)).toBeUndefined();
    expect(incomingLine([], message)).toEqual({
      id: "m",
      from: "buddy",
      body: "x",
      ts: 3,
      attachments: [],
    });
  });
});
