import { describe, expect, it } from "vitest";

import { APP_NAME, LAST_EMAIL_KEY } from "./constants";
import {
  applyEmoticons,
  EMOTICON_MARKS,
  EMOTICON_RULES,
  EMOTICON_RULES_IN_APPLICATION_ORDER,
  replaceEmoticons,
} from "./emoticons";
import { normalizeUrl, splitLinkToken, URL_PATTERN } from "./links";
import { TOP100_POPULAR_EMOJIS } from "./popularEmojis";

const codePoints = (text: string) =>
  [...text].map((c) => `U+${c.codePointAt(0)?.toString(16).toUpperCase().padStart(4, "0")}`);

describe("emoticons and links", () => {
  it.each([
    // emoticons
    ["applyEmoticons", "hi :)", "hi \u{1F600}"],
    ["applyEmoticons", "hi :-) there", "hi \u{1F600} there"],
    ["applyEmoticons", "O:) O:-)", "\u{1F607} \u{1F607}"],
    ["applyEmoticons", "3:) 3:-)", "\u{1F608} \u{1F608}"],
    ["applyEmoticons", ">:( >:-(", "\u{1F620} \u{1F620}"],
    ["applyEmoticons", ":'(", "\u{1F622}"],
    ["applyEmoticons", ":( :-(", "\u{1F641} \u{1F641}"],
    ["applyEmoticons", "X_X", "\u{1F480}"],
    ["applyEmoticons", "x_x x_X X_x", "\u{1F635} \u{1F635} \u{1F635}"],
    ["applyEmoticons", ":d :p :o :s", "\u{1F604} \u{1F61B} \u{1F62E} \u{1F635}\u200D\u{1F4AB}"],
    ["applyEmoticons", ":-D :-P :-O :-S", "\u{1F604} \u{1F61B} \u{1F62E} \u{1F635}\u200D\u{1F4AB}"],
    ["applyEmoticons", "b) B) B-)", "b) \u{1F60E} \u{1F60E}"],
    ["applyEmoticons", "** *-* :*", "\u{1F929} \u{1F929} \u{1F618}"],
    [
      "applyEmoticons",
      "<3 ;) ;-) :| :/ :\\ (y) (Y)",
      "\u2764\uFE0F \u{1F609} \u{1F609} \u{1F610} \u{1F615} \u{1FAE4} \u{1F44D} (Y)",
    ],
    ["applyEmoticons", ":'D :'d o_o O_O", "\u{1F602} \u{1F602} \u{1F440} \u{1F440}"],
    ["applyEmoticons", "no emoticons here", "no emoticons here"],
    // protected runs
    ["applyEmoticons", "see https://x.dk/a:)b :)", "see https://x.dk/a:)b \u{1F600}"],
    ["applyEmoticons", "https://x.dk:)", "https://x.dk:)"],
    ["applyEmoticons", "https://x.dk/:(>:( :(", "https://x.dk/:(>:( \u{1F641}"],
    ["applyEmoticons", "https://x.dk/:(<b>:(", "https://x.dk/:(<b\u{1F620}"],
    ["applyEmoticons", "http:/x:/y :/", "http:/x:/y \u{1F615}"],
    ["applyEmoticons", "HTTP://X.DK/:P :P", "HTTP://X.DK/:P \u{1F61B}"],
    ["applyEmoticons", "www.x.dk/:D :D", "www.x.dk/:D \u{1F604}"],
    ["applyEmoticons", "www. :)", "www. \u{1F600}"],
    ["applyEmoticons", "www.", "www."],
    ["applyEmoticons", "mail a.b@x-y.dk :P", "mail a.b@x-y.dk \u{1F61B}"],
    ["applyEmoticons", "xhttps://a/:) :)", "xhttps://a/:) \u{1F600}"],
    // link helpers
    ["splitLinkToken", "https://x.dk/a).", { url: "https://x.dk/a", trailing: ")." }],
    ["splitLinkToken", "))", { url: "", trailing: "))" }],
    ["splitLinkToken", "www.x.dk!?\"'", { url: "www.x.dk", trailing: "!?\"'" }],
    ["splitLinkToken", "https://x.dk/(a)b", { url: "https://x.dk/(a)b", trailing: "" }],
    ["normalizeUrl", "  WWW.Example.com/A  ", "https://WWW.Example.com/A"],
    ["normalizeUrl", " HTTPS://x.dk ", "HTTPS://x.dk"],
    ["normalizeUrl", "https://", "https://"],
    ["normalizeUrl", "ftp://x.dk", ""],
    ["normalizeUrl", "x.dk", ""],
    ["normalizeUrl", "   ", ""],
  ] as const)("%s(%j)", (helper, input, expected) => {
    const run =
      helper === "splitLinkToken"
        ? splitLinkToken
        : helper === "normalizeUrl"
          ? normalizeUrl
          : applyEmoticons;
    expect(run(input)).toEqual(expected);
  });

  it("gets through words of a million characters", () => {
    const word = "ab1.-_".repeat(166_667);
    expect(applyEmoticons(word)).toBe(word);
    expect(applyEmoticons(":)".repeat(500_000))).toBe("\u{1F600}".repeat(500_000));
    const address = `${"a".repeat(500_000)}@b.cc:)`;
    expect(applyEmoticons(address)).toBe(`${"a".repeat(500_000)}@b.cc\u{1F600}`);
  });

  it("replaceEmoticons protects nothing", () => {
    expect(replaceEmoticons("https://x.dk/:)")).toBe("https\u{1F615}/x.dk/\u{1F600}");
  });

  it("finds a mark in every text a rule matches, so text without one can skip the rules", () => {
    for (const { pattern, regex } of EMOTICON_RULES) {
      const variants = [pattern, pattern.toLowerCase(), pattern.replace(":", ":-")];
      for (const text of variants.filter((each) =>
        new RegExp(regex.source, regex.flags).test(each),
      ))
        expect(EMOTICON_MARKS.test(text), text).toBe(true);
    }
    expect(replaceEmoticons("plain words 3 B x o")).toBe("plain words 3 B x o");
  });

  it("keeps the rules in their list order, and applies the containing ones first", () => {
    const patterns = (rules: readonly { pattern: string }[]) =>
      rules.map((r) => r.pattern).join(" ");
    expect(patterns(EMOTICON_RULES)).toBe(
      "<3 :) ;) :D :P :O :| :S :/ :\\ :'( :( :* (y) O:) 3:) :'D x_x X_X o_o B) >:( *-*",
    );
    expect(patterns(EMOTICON_RULES_IN_APPLICATION_ORDER)).toBe(
      "<3 O:) 3:) :) ;) :D :P :O :| :S :/ :\\ :'( >:( :( :* (y) :'D X_X x_x o_o B) *-*",
    );
    const anyCase = EMOTICON_RULES.filter((rule) => rule.regex.flags.includes("i"));
    expect(patterns(anyCase)).toBe(":D :P :O :S :'D x_x o_o");
    expect(EMOTICON_RULES.every((rule) => rule.regex.global)).toBe(true);
  });

  it("offers 100 popular emoji, the sequences with their exact code points", () => {
    expect(TOP100_POPULAR_EMOJIS).toHaveLength(100);
    expect(new Set(TOP100_POPULAR_EMOJIS).size).toBe(100);
    const sequences = TOP100_POPULAR_EMOJIS.map(
      (emoji, i) => [i + 1, codePoints(emoji)] as const,
    ).filter(([, points]) => points.length > 1);
    expect(sequences).toEqual([
      [3, ["U+2764", "U+FE0F"]],
      [63, ["U+2600", "U+FE0F"]],
      [96, ["U+1F642", "U+200D", "U+2195", "U+FE0F"]],
      [97, ["U+263A", "U+FE0F"]],
    ]);
    expect(codePoints(TOP100_POPULAR_EMOJIS[0] ?? "")).toEqual(["U+1F62D"]);
    expect(codePoints(TOP100_POPULAR_EMOJIS[99] ?? "")).toEqual(["U+1F3AC"]);
  });

  it("has the constants of the shared entry", () => {
    expect([APP_NAME, LAST_EMAIL_KEY]).toEqual(["Nuvik", "im_last_email"]);
    expect(URL_PATTERN.flags).toBe("gi");
    expect("go to www.x.dk<b> or HTTP://a.b/c d".match(URL_PATTERN)).toEqual([
      "www.x.dk",
      "HTTP://a.b/c",
    ]);
  });
});
