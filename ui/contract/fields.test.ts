import { describe, expect, it } from "vitest";

import {
  asFlag,
  asList,
  asNumber,
  asObject,
  asText,
  asUserId,
  collapseWhitespace,
  eventPayload,
  isPlainObject,
  isUserId,
} from "./fields";

describe("the field readers", () => {
  it.each([
    [{ a: 1 }, { a: 1 }],
    [[1], [1]],
    [null, {}],
    ["text", {}],
    [undefined, {}],
  ])("asObject(%j) is %j", (value, expected) => {
    expect(asObject(value)).toEqual(expected);
  });

  it("keeps an object as it is", () => {
    const value = { a: 1 };
    expect(asObject(value)).toBe(value);
  });

  it.each([
    [{ payload: { userId: 7 } }, { userId: 7 }],
    [{ payload: null }, {}],
    [{ payload: "x" }, {}],
    [null, {}],
    [{}, {}],
  ])("eventPayload(%j) is %j", (record, expected) => {
    expect(eventPayload(record)).toEqual(expected);
  });

  it.each([
    ["  483   921\t774 ", "483 921 774"],
    ["483921774", "483921774"],
    [" \n\t ", ""],
    ["a\u00a0\u2003b", "a b"],
  ])("collapseWhitespace(%j) is %j", (text, expected) => {
    expect(collapseWhitespace(text)).toBe(expected);
  });

  // One reader for the main window, the chat and the group windows (and the buddy list).
  it.each([
    ["text", "text"],
    ["", ""],
    [12, "12"],
    [false, "false"],
    [10n, "10"],
    [null, ""],
    [undefined, ""],
    [{}, ""],
    [["a"], ""],
  ])("asText(%s) is %j", (value, expected) => {
    expect(asText(value)).toBe(expected);
  });

  it.each([
    [7, 7],
    [-2.5, -2.5],
    [" 12 ", 12],
    ["1e3", 1000],
    ["0x10", 16],
    ["", 0],
    ["  ", 0],
    ["seven", 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ["1e999", 0],
    [true, 0],
    [null, 0],
    [[7], 0],
  ])("asNumber(%j) is %j", (value, expected) => {
    expect(asNumber(value)).toBe(expected);
  });

  it.each([
    [7, true, 7],
    ["7", false, 7],
    [0, false, 0],
    [-3, false, 0],
    [1.5, false, 0],
    [Number.MAX_SAFE_INTEGER + 1, false, 0],
    ["abc", false, 0],
    [null, false, 0],
  ])("%j: isUserId %j, asUserId %j", (value, isId, id) => {
    expect(isUserId(value)).toBe(isId);
    expect(asUserId(value)).toBe(id);
  });

  it("reads lists, flags and plain objects", () => {
    const list = [1];
    expect(asList(list)).toBe(list);
    expect([asList({}), asList("x"), asList(null)]).toEqual([[], [], []]);
    expect([asFlag(true), asFlag("true"), asFlag(1)]).toEqual([true, false, false]);
    expect([isPlainObject({}), isPlainObject([]), isPlainObject(null)]).toEqual([
      true,
      false,
      false,
    ]);
  });
});
