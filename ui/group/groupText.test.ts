import { describe, expect, it, vi } from "vitest";

import { isolate } from "../foundation";
import {
  formatShortTime,
  participantCountText,
  participantNamesText,
  selectionStatusText,
  textOr,
} from "./groupText";
import { asNumber, asObject, asText, eventPayload, getQueryParam } from "../contract";

const t = (table: Record<string, string>) => (key: string) => table[key] ?? "";

describe("query and payload reading", () => {
  it.each([
    ["?sessionId=grp_1&name=Ann%20B%2C%20Bob", "name", "Ann B, Bob"],
    ["?name=Ann+B", "name", "Ann B"],
    ["?name=a&name=b", "name", "a"],
    ["?sessionId=x", "name", ""],
    ["", "sessionId", ""],
  ])("getQueryParam(%s, %s) is %j", (search, name, expected) => {
    expect(getQueryParam(name, search)).toBe(expected);
  });

  it.each([
    [{ payload: { a: 1 } }, { a: 1 }],
    [{ payload: null }, {}],
    [{ payload: "text" }, {}],
    [null, {}],
    [{ payload: [1] }, [1]],
  ])("eventPayload(%j) is %j", (record, expected) => {
    expect(eventPayload(record)).toEqual(expected);
  });

  it("asObject keeps objects and lists and replaces everything else", () => {
    const object = { a: 1 };
    expect(asObject(object)).toBe(object);
    expect([asObject(null), asObject(3), asObject("x")]).toEqual([{}, {}, {}]);
  });

  it.each([
    [7, 7],
    ["42", 42],
    ["", 0],
    ["  ", 0],
    ["4x", 0],
    [null, 0],
    [undefined, 0],
    [Number.NaN, 0],
    [true, 0],
  ])("asNumber(%j) is %j", (value, expected) => {
    expect(asNumber(value)).toBe(expected);
  });

  it.each([
    ["hi", "hi"],
    [12, "12"],
    [null, ""],
    [undefined, ""],
    [{}, ""],
  ])("asText(%j) is %j", (value, expected) => {
    expect(asText(value)).toBe(expected);
  });
});

describe("group texts", () => {
  it.each([
    [0, "0 participants"],
    [1, "1 participant"],
    [2, "2 participants"],
  ])("%i participants read %j", (count, text) => {
    expect(participantCountText(count)).toBe(text);
  });

  it("lists the names in order, or ... for nobody", () => {
    expect(participantNamesText(["Ann", "Bob"])).toBe(`${isolate("Ann")}, ${isolate("Bob")}`);
    expect(participantNamesText([])).toBe("...");
  });

  it.each([
    [0, "Select buddies to invite"],
    [1, "Select at least 2 buddies for a group chat"],
    [2, "2 buddies selected"],
    [5, "5 buddies selected"],
  ])("the picker's status line for %i ticked is %j", (count, text) => {
    expect(
      selectionStatusText(t({ "groupChat.selectBuddies": "Select buddies to invite" }), count),
    ).toBe(text);
  });

  it("falls back to the fixed English text when a translation is empty", () => {
    expect(selectionStatusText(t({}), 0)).toBe("Select buddies to invite");
    expect(textOr(t({ k: "Opret" }), "k", "Create")).toBe("Opret");
    expect(textOr(t({ k: "" }), "k", "Create")).toBe("Create");
  });

  it("formats a time as two-digit hour and minute on the 24-hour clock", () => {
    const ts = new Date(2026, 11, 14, 9, 5, 7).getTime();
    expect(formatShortTime(ts, "en-GB")).toBe("09:05");
    expect(formatShortTime(new Date(2026, 11, 14, 23, 59).getTime(), "en-US")).toBe("23:59");
  });

  it("makes one formatter per locale, however many lines it formats", () => {
    const made = vi.spyOn(Intl, "DateTimeFormat");
    for (let minute = 0; minute < 100; minute += 1) {
      formatShortTime(new Date(2026, 11, 14, 9, minute % 60).getTime(), "da-DK");
      formatShortTime(new Date(2026, 11, 14, 9, minute % 60).getTime(), "en-GB");
    }
    expect(made.mock.calls.length).toBeLessThanOrEqual(2);
    made.mockRestore();
  });

  it.each([0, undefined, Number.NaN])("gives an empty text for %j", (ts) => {
    expect(formatShortTime(ts)).toBe("");
  });
});
