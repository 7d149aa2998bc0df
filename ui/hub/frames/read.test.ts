import { describe, expect, it } from "vitest";

import {
  MAX_FRAME_CHARS,
  parseFrame,
  readAttachments,
  readFlag,
  readDecimal,
  readSessionId,
  readText,
  readTexts,
  readTime,
  readUserId,
} from "./read";

const WRONG = "wrong";

// The value read, or WRONG when the frame is dropped for it.
function read<T>(reader: (data: Record<string, unknown>, name: string) => T, value: unknown) {
  try {
    return reader({ field: value }, "field");
  } catch {
    return WRONG;
  }
}

describe("the envelope", () => {
  it.each([
    ['{"type":"BUDDY_ADDED"}', { type: "BUDDY_ADDED", data: {} }],
    ['{"type":"BUDDY_ADDED","data":null}', { type: "BUDDY_ADDED", data: {} }],
    ['{"data":{},"type":"X"}', { type: "X", data: {} }],
    ["not json", "not JSON"],
    ["[1,2]", "not an object"],
    ["null", "not an object"],
    ['{"type":7,"data":{}}', "no type"],
    ['{"type":"","data":{}}', "no type"],
    ['{"type":"MSG_RECV","data":"fromUserId=2"}', { type: "MSG_RECV", data: {} }],
    ['{"type":"MSG_RECV","data":[1]}', { type: "MSG_RECV", data: {} }],
    ['{"type":"NUDGE_RECV","data":7}', { type: "NUDGE_RECV", data: {} }],
  ])("%s reads as %j", (text, expected) => {
    expect(parseFrame(text)).toEqual(expected);
  });

  it("drops a message above 1 MiB unread", () => {
    const text = JSON.stringify({ type: "MSG_RECV", data: { body: "x".repeat(MAX_FRAME_CHARS) } });
    expect(parseFrame(text)).toMatch(/^too large/);
  });
});

describe("the fields", () => {
  // Whatever JSON type the service chose: numbers by their value, texts as written.
  it.each([
    [undefined, 0],
    [null, 0],
    ["", 0],
    [7, 7],
    ["7", 7],
    [" 12 ", 12],
    ["1.5", 1.5],
    ["-2", -2],
    ["1e3", 1000],
    ["seven", 0],
    ["0x10", 0],
    ["1e999", 0],
    [true, 0],
    [{}, 0],
    [[7], 0],
  ])("number %j reads as %j", (value, expected) => {
    expect(read(readDecimal, value)).toBe(expected);
  });

  // A user id becomes a window label: only a positive safe integer, or 0 for none.
  it.each([
    [undefined, 0],
    [3, 3],
    ["3", 3],
    [0, 0],
    ["../3", 0],
    [{ id: 3 }, 0],
    [-3, WRONG],
    ["-3", WRONG],
    [1.5, WRONG],
    [2 ** 60, WRONG],
  ])("user id %j reads as %j", (value, expected) => {
    expect(read(readUserId, value)).toBe(expected);
  });

  it.each([
    [undefined, ""],
    [null, ""],
    ["", ""],
    ["hi", "hi"],
    [" hi ", " hi "],
    [5, "5"],
    [4711, "4711"],
    [1.5, "1.5"],
    [false, "false"],
    [["hi"], ""],
    [{ text: "hi" }, ""],
  ])("text %j reads as %j", (value, expected) => {
    expect(read(readText, value)).toBe(expected);
  });

  it("a missing or empty text gives the named default", () => {
    expect(readText({}, "state", "offline")).toBe("offline");
    expect(readText({ state: "" }, "state", "offline")).toBe("offline");
    expect(readText({ state: ["away"] }, "state", "offline")).toBe("offline");
    expect(readText({ state: "away" }, "state", "offline")).toBe("away");
  });

  it.each([
    [undefined, false],
    [false, false],
    [0, false],
    ["", false],
    ["0", false],
    ["false", false],
    [{}, false],
    [[1], false],
    [true, true],
    [1, true],
    ["yes", true],
  ])("flag %j reads as %j", (value, expected) => {
    expect(read(readFlag, value)).toBe(expected);
  });

  it.each([
    [undefined, 1_000],
    [0, 1_000],
    [-5, 1_000],
    [1_700_000_000, 1_700_000_000_000],
    ["1700000000", 1_700_000_000_000],
    ["later", 1_000],
    [{}, 1_000],
  ])("time %j reads as %j", (value, expected) => {
    expect(read((data, name) => readTime(data, name, 1_000), value)).toBe(expected);
  });

  it.each([
    [undefined, []],
    [[], []],
    [{ id: "att-1" }, []],
    ["att-1", []],
    [
      [{ id: "att-1", mime: "image/png", filename: "a.png", sha256: "ab", size: 3 }],
      [{ id: "att-1", mime: "image/png", filename: "a.png", sha256: "ab", size: 3 }],
    ],
    // Numeric ids as text; an entry that is no object is left out, a field that is one too.
    [
      [{ id: 17, mime: "image/png" }, "att-2", [{ id: "att-3" }]],
      [{ id: "17", mime: "image/png" }],
    ],
    [[{ id: "att-1", filename: { name: "a.png" } }], [{ id: "att-1" }]],
  ])("attachments %j read as %j", (value, expected) => {
    expect(read(readAttachments, value)).toEqual(expected);
  });

  it.each([
    [undefined, []],
    ["Ann, Bob", []],
    [
      ["Ann", "Bob"],
      ["Ann", "Bob"],
    ],
    [
      ["Ann", 2, null, { name: "Eve" }],
      ["Ann", "2"],
    ],
  ])("member names %j read as %j", (value, expected) => {
    expect(read(readTexts, value)).toEqual(expected);
  });

  // A session id becomes a window label: a plain token or nothing.
  it.each([
    [undefined, ""],
    ["grp_AbC-12_xyz", "grp_AbC-12_xyz"],
    [12, "12"],
    [{ id: "g1" }, ""],
    ["../main", WRONG],
    ["a b", WRONG],
    ["x/y", WRONG],
    ["é", WRONG],
    ["x".repeat(129), WRONG],
  ])("session id %j reads as %j", (value, expected) => {
    expect(read(readSessionId, value)).toBe(expected);
  });
});
