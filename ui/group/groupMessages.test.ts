import { describe, expect, it } from "vitest";

import { isolate } from "../foundation";
import { groupEventAction } from "./groupEventAction";
import {
  EMPTY_GROUP_CHAT,
  type GroupChatAction,
  groupChatReducer,
  type GroupChatState,
  lineKeys,
  participantLineText,
} from "./groupMessages";

const NOW = 1_750_000_000_000;
const record = (payload: unknown) => ({ event: "x", payload, id: 1 });

function run(events: [string, Record<string, unknown>][], sessionId = "abc"): GroupChatState {
  return events.reduce((state, [event, payload]) => {
    const action = groupEventAction(
      event as "group:message",
      record({ sessionId: "abc", ...payload }),
      sessionId,
      NOW,
    );
    return action ? groupChatReducer(state, action) : state;
  }, EMPTY_GROUP_CHAT);
}

const message = (msgId: string, ts: number, body = msgId) =>
  ["group:message", { msgId, fromUserId: 2, fromName: "Bob", body, ts }] as [
    string,
    Record<string, unknown>,
  ];
const joined = (userId: number, name: string, ts: number) =>
  ["group:participant-joined", { userId, name, ts }] as [string, Record<string, unknown>];
const left = (userId: number, name: string, ts: number, reason?: string) =>
  ["group:participant-left", { userId, name, ts, reason }] as [string, Record<string, unknown>];

const ids = (state: GroupChatState) => state.groupMessages.map((line) => line.id);

describe("reading the group window events", () => {
  it("reads a message with its fields, coercing numbers given as text", () => {
    const action = groupEventAction(
      "group:message",
      record({
        sessionId: "abc",
        msgId: "m1",
        fromUserId: "2",
        fromName: "Bob",
        body: "hi",
        ts: 5,
      }),
      "abc",
      NOW,
    );
    expect(action).toEqual({
      type: "message",
      line: { id: "m1", fromUserId: 2, fromName: "Bob", body: "hi", ts: 5 },
    });
  });

  it.each([
    ["without msgId or ts", { fromUserId: 3 }, { id: `group:3:${NOW}`, ts: NOW }],
    ["with an empty msgId and ts 0", { msgId: "", ts: 0 }, { id: `group:0:${NOW}`, ts: NOW }],
  ])("gives a message %s an id and the time of receipt", (_, fields, expected) => {
    const action = groupEventAction(
      "group:message",
      record({ sessionId: "abc", ...fields }),
      "abc",
      NOW,
    );
    expect(action?.type === "message" && action.line).toMatchObject(expected);
  });

  it.each([
    ["another session", "group:message", { sessionId: "xyz", msgId: "m" }, "abc"],
    ["no session", "group:message", { msgId: "m" }, "abc"],
    ["another session's join", "group:participant-joined", { sessionId: "x", userId: 2 }, "abc"],
    ["another session's leave", "group:participant-left", { sessionId: "x", userId: 2 }, "abc"],
    ["a window without a session id", "group:message", { sessionId: "", msgId: "m" }, ""],
    ["a payload that is not an object", "group:message", "abc", "abc"],
  ])("ignores %s", (_, event, payload, own) => {
    expect(groupEventAction(event as "group:message", record(payload), own, NOW)).toBeNull();
  });

  it("keeps a leave's reason only when it is not empty", () => {
    const reasonOf = (reason: unknown) => {
      const action = groupEventAction(
        "group:participant-left",
        record({ sessionId: "abc", userId: 2, name: "Bob", ts: 9, reason }),
        "abc",
        NOW,
      );
      return action?.type === "left" ? action.event.reason : "not a leave";
    };
    expect([reasonOf("disconnected"), reasonOf("left"), reasonOf(""), reasonOf(undefined)]).toEqual(
      ["disconnected", "left", undefined, undefined],
    );
  });
});

describe("the lines of a group chat", () => {
  it("shows a message id once however often it comes", () => {
    const state = run([message("m1", 10, "first"), message("m1", 10, "again"), message("m2", 20)]);
    expect(ids(state)).toEqual(["m1", "m2"]);
    expect(state.groupMessages[0]?.body).toBe("first");
  });

  it("keeps the same state object for a repeated id", () => {
    const once = run([message("m1", 10)]);
    const action: GroupChatAction = {
      type: "message",
      line: { id: "m1", fromUserId: 2, fromName: "Bob", body: "x", ts: 99 },
    };
    expect(groupChatReducer(once, action)).toBe(once);
  });

  it.each([
    {
      title: "a late message is placed among the lines by time",
      events: [message("m10", 10), message("m30", 30), message("m20", 20)],
      order: ["m10", "m20", "m30"],
    },
    {
      title: "participant lines stay at the end, unsorted, until the next message sorts the list",
      events: [message("m10", 10), message("m30", 30), joined(4, "Dan", 5), left(4, "Dan", 1)],
      order: ["m10", "m30", "sys:joined:4:5", "sys:left:4:1"],
    },
    {
      title: "the next message sorts participant lines in by their time",
      events: [message("m10", 10), joined(4, "Dan", 25), left(4, "Dan", 5), message("m20", 20)],
      order: ["sys:left:4:5", "m10", "m20", "sys:joined:4:25"],
    },
    {
      title: "lines of equal time keep their order",
      events: [message("b", 10), message("a", 10), joined(4, "Dan", 10), message("c", 10)],
      order: ["b", "a", "sys:joined:4:10", "c"],
    },
  ])("$title", ({ events, order }) => {
    expect(ids(run(events))).toEqual(order);
  });

  it("follows joins and leaves in the participant list, with a line for each", () => {
    const state = run([
      joined(2, "Bob", 1),
      joined(3, "Carol", 2),
      joined(2, "Bob", 3),
      left(3, "Carol", 4, "disconnected"),
      joined(4, "Dan", 5),
      left(9, "Nobody", 6),
    ]);
    expect(state.participants).toEqual([
      { id: 2, name: "Bob" },
      { id: 4, name: "Dan" },
    ]);
    expect(
      state.groupMessages.map((line) => line.system && participantLineText(line.system)),
    ).toEqual([
      `${isolate("Bob")} joined the chat`,
      `${isolate("Carol")} joined the chat`,
      `${isolate("Bob")} joined the chat`,
      `${isolate("Carol")} left the chat (disconnected)`,
      `${isolate("Dan")} joined the chat`,
      `${isolate("Nobody")} left the chat`,
    ]);
    expect(state.groupMessages[3]).toEqual({
      id: "sys:left:3:4",
      fromUserId: 3,
      fromName: "Carol",
      body: "",
      ts: 4,
      system: { kind: "left", userName: "Carol", reason: "disconnected" },
    });
  });

  it.each([
    [{ kind: "left", userName: "Bob", reason: "left" }, `${isolate("Bob")} left the chat`],
    [{ kind: "left", userName: "Bob" }, `${isolate("Bob")} left the chat`],
    [
      { kind: "left", userName: "Bob", reason: "disconnected" },
      `${isolate("Bob")} left the chat (disconnected)`,
    ],
    [{ kind: "joined", userName: "Bob" }, `${isolate("Bob")} joined the chat`],
    [{ kind: "other", userName: "Bob" }, ""],
  ] as const)("the participant line %j reads %j", (note, text) => {
    expect(participantLineText(note as Parameters<typeof participantLineText>[0])).toBe(text);
  });

  it("keys every line by its id, unique even when two participant lines share one", () => {
    const state = run([joined(2, "Bob", 7), joined(2, "Bob", 7), message("m", 8)]);
    expect(lineKeys(state.groupMessages)).toEqual(["sys:joined:2:7", "sys:joined:2:7#1", "m"]);
  });
});
