import { describe, expect, it } from "vitest";

import { CUT_MARK, formatLogLine, formatLogValue, LOG_VALUE_LENGTH } from "./logFormat";

class Point {
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
}

const cyclic: Record<string, unknown> = { name: "loop" };
cyclic.self = cyclic;

const throwing = {
  shown: 1,
  get broken(): number {
    throw new Error("no");
  },
  after: 2,
};

const hostile = new Proxy(
  {},
  {
    ownKeys() {
      throw new Error("no keys");
    },
  },
);

// A class that stands for a Map, as the main window's presence layers do.
class LayeredMap {
  readonly [Symbol.toStringTag] = "Map";
  readonly inner = new Map([[1, "on"]]);
  get size(): number {
    return this.inner.size;
  }
  entries() {
    return this.inner.entries();
  }
}

const deep = (levels: number): unknown => (levels === 0 ? "end" : [deep(levels - 1)]);

describe("formatLogValue", () => {
  it.each<[string, unknown, string]>([
    ["a text as it is", "[Desktop] ready", "[Desktop] ready"],
    ["a number", 42, "42"],
    ["null", null, "null"],
    ["undefined", undefined, "undefined"],
    ["a big integer", 12n, "12n"],
    ["a symbol", Symbol("tag"), "Symbol(tag)"],
    ["a function", function reconnect() {}, "[Function reconnect]"],
    [
      "a Map as its entries",
      new Map<number, unknown>([
        [2, { state: "away", note: "lunch" }],
        [3, { state: "busy" }],
      ]),
      'Map(2) {2 => {"state":"away","note":"lunch"}, 3 => {"state":"busy"}}',
    ],
    ["a Map's text keys quoted", new Map([["a", 1]]), 'Map(1) {"a" => 1}'],
    ["an empty Map", new Map(), "Map(0) {}"],
    ["a class that stands for a Map", new LayeredMap(), 'Map(1) {1 => "on"}'],
    ["a Set as its values", new Set([1, "two"]), 'Set(2) {1, "two"}'],
    [
      "an object as JSON",
      { id: 7, name: "Bob", tags: ["a"] },
      '{"id":7,"name":"Bob","tags":["a"]}',
    ],
    ["an array as JSON", [1, "x", null, undefined], '[1,"x",null,null]'],
    ["what JSON leaves out", { kept: 1, gone: undefined, call: () => 1 }, '{"kept":1}'],
    [
      "a Map inside an object",
      { presence: new Map([[1, "on"]]) },
      '{"presence":Map(1) {1 => "on"}}',
    ],
    ["an Error as name and message", new TypeError("Load failed"), "TypeError: Load failed"],
    ["an Error without a message", new Error(), "Error"],
    [
      "an Error's cause",
      new Error("save failed", { cause: new RangeError("disk full") }),
      "Error: save failed (cause: RangeError: disk full)",
    ],
    ["an Error inside an object", { err: new Error("x") }, '{"err":Error: x}'],
    ["a Date", new Date(Date.UTC(2024, 0, 2, 3, 4, 5)), "2024-01-02T03:04:05.000Z"],
    ["an instance named by its class", new Point(1, 2), 'Point {"x":1,"y":2}'],
    [
      "a URL as its address",
      { at: new URL("https://example.com/a") },
      '{"at":"https://example.com/a"}',
    ],
    ["bytes as their kind and length", new Uint8Array(3), "Uint8Array(3)"],
    ["a cycle", cyclic, '{"name":"loop","self":[Circular]}'],
    ["a deep nesting, cut at its depth", deep(10), "[[[[[[[Array]]]]]]]"],
    ["a getter that throws", throwing, '{"shown":1,"broken":[unreadable],"after":2}'],
    ["a proxy that throws", hostile, "{[unreadable]"],
  ])("%s", (_, value, shown) => {
    expect(formatLogValue(value)).toBe(shown);
  });

  const longText = "x".repeat(5_000);
  const manyEntries = new Map(Array.from({ length: 100_000 }, (_, i) => [i, { state: "online" }]));
  const wideObject = Object.fromEntries(Array.from({ length: 10_000 }, (_, i) => [`k${i}`, i]));
  it.each<[string, unknown, string]>([
    ["a long text", longText, "x".repeat(LOG_VALUE_LENGTH)],
    ["a Map of many entries", manyEntries, "Map(100000) {0 => {"],
    ["a wide object", wideObject, '{"k0":0,"k1":1,'],
    ["a long text inside an array", [longText], `["${"x".repeat(LOG_VALUE_LENGTH - 2)}`],
  ])("cuts %s after the length, with a mark", (_, value, start) => {
    const shown = formatLogValue(value);
    expect(shown.startsWith(start)).toBe(true);
    expect(shown.endsWith(CUT_MARK)).toBe(true);
    expect(shown.length).toBe(LOG_VALUE_LENGTH + CUT_MARK.length);
  });

  it("never cuts between the halves of a character", () => {
    const shown = formatLogValue(`${"a".repeat(LOG_VALUE_LENGTH - 1)}😀😀`);
    expect(shown).toBe(`${"a".repeat(LOG_VALUE_LENGTH - 1)}${CUT_MARK}`);
  });

  it("leaves a value of the length whole", () => {
    expect(formatLogValue("y".repeat(LOG_VALUE_LENGTH))).toBe("y".repeat(LOG_VALUE_LENGTH));
  });
});

describe("formatLogLine", () => {
  it.each<[string, unknown[], string]>([
    [
      "the values, a space apart",
      ["[Desktop] Full presence state:", new Map([[2, { state: "away" }]])],
      '[Desktop] Full presence state: Map(1) {2 => {"state":"away"}}',
    ],
    [
      "a text, a number and an error",
      ["[Desktop] Loaded presence snapshot for", 2, "buddies", new Error("late")],
      "[Desktop] Loaded presence snapshot for 2 buddies Error: late",
    ],
    [
      "the directives of a first text",
      ["%s has %d: %o", "Bob", 2.7, { a: 1 }],
      'Bob has 2: {"a":1}',
    ],
    ["a style, shown as nothing", ["%cbold", "color: red"], "bold"],
    ["values past the directives", ["%s!", "hi", [1]], "hi! [1]"],
    ["a directive without a value", ["100%s done"], "100%s done"],
    ["a percent sign", ["100%% of %s", "it"], "100% of it"],
    ["a lone text as it is", ["100%%"], "100%%"],
    ["nothing", [], ""],
  ])("%s", (_, values, shown) => {
    expect(formatLogLine(values)).toBe(shown);
  });
});
