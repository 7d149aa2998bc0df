import { describe, expect, it } from "vitest";

import { cutIntoParts, isLongText, LONG_TEXT_LENGTH, TEXT_PART_LENGTH } from "./longText";

type Stretch = { kind: "text" | "link"; text: string };
const text = (value: string): Stretch => ({ kind: "text", text: value });
const joined = (parts: Stretch[][]) => parts.map((part) => part.map((s) => s.text).join(""));

describe("long texts", () => {
  it("counts a text as long only past the service's longest message", () => {
    expect(isLongText("x".repeat(LONG_TEXT_LENGTH))).toBe(false);
    expect(isLongText("x".repeat(LONG_TEXT_LENGTH + 1))).toBe(true);
  });

  it("leaves a text of one part as it is", () => {
    const stretches = [text("hi "), { kind: "link", text: "https://x.dk" } as Stretch];
    const parts = cutIntoParts(stretches);
    expect(parts).toEqual([stretches]);
    expect(parts[0]?.[1]).toBe(stretches[1]);
  });

  // Each case: the text, and what every part but the last must end with.
  it.each<[string, string, (end: string) => boolean]>([
    ["a word without a break", "ab1.".repeat(7_000), () => true],
    ["words", "word ".repeat(6_000), (end) => end.endsWith(" ")],
    ["lines", "a line of text\n".repeat(2_000), (end) => end.endsWith("\n")],
    // 5 code units each (U+1F635 U+200D U+1F4AB), after one more
    [
      "emoji sequences",
      `x${"\u{1F635}\u200D\u{1F4AB}".repeat(5_000)}`,
      (end) => end.endsWith("\u{1F4AB}"),
    ],
    ["letters with marks", "e\u0301\u0302".repeat(9_000), (end) => end.endsWith("e\u0301\u0302")],
    // One character longer than anything looked at: cut between code points.
    [
      "a character of many code points",
      `a${"\u{1F3FB}".repeat(15_000)}`,
      (end) => /[\uDC00-\uDFFF]$/.test(end),
    ],
  ])("cuts %s into parts of at most the part length", (_name, value, endsWell) => {
    const parts = joined(cutIntoParts([text(value)]));
    expect(parts.length).toBeGreaterThan(2);
    expect(parts.join("")).toBe(value);
    for (const part of parts) expect(part.length).toBeLessThanOrEqual(TEXT_PART_LENGTH);
    for (const part of parts.slice(0, -1)) {
      expect(part.length).toBeGreaterThan(TEXT_PART_LENGTH - 300);
      expect(endsWell(part.slice(-5)), JSON.stringify(part.slice(-5))).toBe(true);
    }
  });

  it("cuts a stretch that runs across the end of a part, and keeps what it is", () => {
    const link: Stretch = { kind: "link", text: `https://x.dk/${"p".repeat(25_000)}` };
    const stretches = [text("see "), link, text(" now")];
    const parts = cutIntoParts(stretches);
    expect(parts.map((part) => part.map((s) => s.kind))).toEqual([
      ["text", "link"],
      ["link"],
      ["link", "text"],
    ]);
    expect(joined(parts).join("")).toBe(`see ${link.text} now`);
  });

  it("gets through a text of ten million characters", () => {
    const value = "abcdefghij".repeat(1_000_000);
    const parts = cutIntoParts([text(value)]);
    expect(parts).toHaveLength(value.length / TEXT_PART_LENGTH);
    expect(joined(parts).join("") === value).toBe(true);
  });
});
