import { describe, expect, it } from "vitest";

import { BIDI_WORD_LENGTH, markBidiWords } from "./bidiWords";

type Stretch = { kind: "text" | "link"; text: string };
const text = (value: string): Stretch => ({ kind: "text", text: value });
const shown = (stretches: Stretch[]) =>
  markBidiWords(stretches).map(({ stretches: piece, breakAnywhere }) => [
    piece.map((stretch) => stretch.text).join(""),
    breakAnywhere,
  ]);

// Latin and Hebrew letters and Arabic ones, without a break.
const mixed = (length: number) => "ab\u05d0\u05d1cd\u0645\u0631ef".repeat(length).slice(0, length);
const LONG = BIDI_WORD_LENGTH + 1;

describe("words that the web view is slow to wrap", () => {
  it.each<[string, string, (string | boolean)[][]]>([
    ["a text without right-to-left letters", "x".repeat(50_000), [["x".repeat(50_000), false]]],
    [
      "a short mixed word",
      `hi ${mixed(BIDI_WORD_LENGTH)} bye`,
      [[`hi ${mixed(BIDI_WORD_LENGTH)} bye`, false]],
    ],
    [
      "a long mixed word",
      `hi ${mixed(LONG)} bye`,
      [
        ["hi ", false],
        [mixed(LONG), true],
        [" bye", false],
      ],
    ],
    [
      "a long word of Latin letters beside a Hebrew one",
      `\u05d0 ${"x".repeat(LONG)}`,
      [[`\u05d0 ${"x".repeat(LONG)}`, false]],
    ],
    [
      "a long word with a direction override",
      `${"x".repeat(LONG)}\u202e`,
      [[`${"x".repeat(LONG)}\u202e`, true]],
    ],
    [
      "two long words on two lines",
      `${mixed(LONG)}\n${mixed(LONG)}`,
      [
        [mixed(LONG), true],
        ["\n", false],
        [mixed(LONG), true],
      ],
    ],
  ])("%s", (_name, value, expected) => {
    expect(shown([text(value)])).toEqual(expected);
  });

  it("marks a word through all the stretches it runs through, and cuts no other", () => {
    const link: Stretch = { kind: "link", text: `https://x.dk/${mixed(LONG)}` };
    const pieces = markBidiWords([text("see "), text("\u05d0"), link, text(" ok")]);
    expect(
      pieces.map((piece) => [piece.stretches.map((s) => s.kind), piece.breakAnywhere]),
    ).toEqual([
      [["text"], false],
      [["text", "link"], true],
      [["text"], false],
    ]);
    expect(pieces[1]?.stretches[1]).toBe(link);
  });

  it("gets through a mixed word of a million characters, and a million short ones", () => {
    expect(shown([text(mixed(1_000_000))])).toEqual([[mixed(1_000_000), true]]);
    const words = `${mixed(9)} `.repeat(100_000);
    expect(shown([text(words)])).toEqual([[words, false]]);
  });
});
