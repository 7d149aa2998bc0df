import { describe, expect, it } from "vitest";

import { findProtectedRuns, type TextRun } from "./protectedRuns";

// The runs as the expression finds them, for texts short enough for its backtracking.
const EXPRESSION =
  /(?:https?:\/\/[^\s<]*|https?:\/[^\s<]*|www\.[^\s<]+|[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})/gi;
const byExpression = (text: string): TextRun[] =>
  [...text.matchAll(EXPRESSION)].map((m) => ({ start: m.index, end: m.index + m[0].length }));
const texts = (text: string) =>
  findProtectedRuns(text).map(({ start, end }) => text.slice(start, end));

// A fixed sequence of pseudo-random numbers, so that a failure can be run again.
function randomTexts(count: number, alphabet: string, maxLength: number, seed = 7): string[] {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return Array.from({ length: count }, () => {
    const length = Math.floor(next() * (maxLength + 1));
    let text = "";
    for (let i = 0; i < length; i += 1)
      text += alphabet.charAt(Math.floor(next() * alphabet.length));
    return text;
  });
}

describe("findProtectedRuns", () => {
  it.each<[string, string[]]>([
    ["see https://x.dk/a:)b :)", ["https://x.dk/a:)b"]],
    ["https://x.dk/:(<b>:(", ["https://x.dk/:("]],
    ["http:/x:/y :/", ["http:/x:/y"]],
    ["HTTP://X.DK/:P", ["HTTP://X.DK/:P"]],
    ["https://", ["https://"]],
    ["www. www.< www.x", ["www.x"]],
    ["xhttps://a/:)", ["https://a/:)"]],
    ["mail a.b@x-y.dk :P", ["a.b@x-y.dk"]],
    ["A.B@X.CO1", ["A.B@X.CO"]],
    ["a@b.c a@b a@.cc a@..cc @b.cc", ["a@..cc"]],
    ["a@b.cd.e1f", ["a@b.cd"]],
    // An address may begin where the one before ended.
    ["a@b.co1x_x@y.org", ["a@b.co", "1x_x@y.org"]],
    ["www.x@y.com xwww.a@b.com", ["www.x@y.com", "xwww.a@b.com"]],
    ["a@b.cowww.x", ["a@b.cowww"]],
    ["x\u00a0www.y\u3000a@b.cc", ["www.y", "a@b.cc"]],
    ["", []],
  ])("%j", (text, expected) => {
    expect(texts(text)).toEqual(expected);
    expect(findProtectedRuns(text)).toEqual(byExpression(text));
  });

  it("finds what the expression finds, in texts made of the characters that matter", () => {
    for (const text of randomTexts(5_000, "aZ9.-_%+@ :/htpswW<x", 24)) {
      expect(findProtectedRuns(text), JSON.stringify(text)).toEqual(byExpression(text));
    }
    for (const text of randomTexts(2_000, "ab.@c", 40, 11)) {
      expect(findProtectedRuns(text), JSON.stringify(text)).toEqual(byExpression(text));
    }
  });

  it("gets through words of a million characters", () => {
    const million = 1_000_000;
    expect(findProtectedRuns("a".repeat(million))).toEqual([]);
    expect(findProtectedRuns("a.".repeat(million / 2))).toEqual([]);
    expect(findProtectedRuns("a@".repeat(million / 2))).toEqual([]);
    expect(findProtectedRuns(`${"b".repeat(999)}@`.repeat(million / 1000))).toEqual([]);
    expect(findProtectedRuns("www.".repeat(million / 4))).toEqual([{ start: 0, end: million }]);
    expect(findProtectedRuns(":/".repeat(million / 2))).toEqual([]);
    const address = `${"a".repeat(million / 2)}@${"b".repeat(million / 2)}.cc`;
    expect(findProtectedRuns(address)).toEqual([{ start: 0, end: address.length }]);
    const addresses = 140_000;
    const many = "a@b.cc ".repeat(addresses);
    const runs = findProtectedRuns(many);
    expect(runs).toHaveLength(addresses);
    expect(runs.at(-1)).toEqual({ start: many.length - 7, end: many.length - 1 });
  });
});
