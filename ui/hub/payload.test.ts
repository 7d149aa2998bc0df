import { describe, expect, it } from "vitest";

import { asObject, collapseWhitespace, eventPayload } from "./payload";

describe("payload helpers", () => {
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
});
