import { describe, expect, it } from "vitest";

import {
  lowerCaseScheme,
  normalizeLinkUrl,
  splitTrailingPunctuation,
  type TextSegment,
  tokenizeMessageText,
} from "./links";

const text = (value: string): TextSegment => ({ kind: "text", text: value });
const plain = (value: string): TextSegment => ({ kind: "plain", text: value });
const link = (value: string, url: string): TextSegment => ({ kind: "link", text: value, url });

describe("tokenizeMessageText", () => {
  it.each<[string, TextSegment[]]>([
    [
      "see www.example.com.",
      [text("see "), link("www.example.com", "https://www.example.com"), plain(".")],
    ],
    ["https://", [plain("https://")]],
    ["HTTPS://", [plain("HTTPS://")]],
    ["try http:/foo.com now", [text("try "), plain("http:/foo.com"), text(" now")]],
    [
      "go HTTP://Example.com/a?b=1).",
      [text("go "), link("HTTP://Example.com/a?b=1", "http://Example.com/a?b=1"), plain(").")],
    ],
    ["www.x.com<b>", [link("www.x.com", "https://www.x.com"), text("<b>")]],
    ["http://x.com<b>", [link("http://x.com<b>", "http://x.com<b>")]],
    [
      ":) http://a.com/:) :)",
      [text("😀 "), link("http://a.com/", "http://a.com/"), plain(":)"), text(" 😀")],
    ],
    [
      "(see https://a.b/c_(d))",
      [text("(see "), link("https://a.b/c_(d", "https://a.b/c_(d"), plain("))")],
    ],
    ["xhttps://a.com", [text("x"), link("https://a.com", "https://a.com")]],
    ['"www.a.io", ok', [text('"'), link("www.a.io", "https://www.a.io"), plain('",'), text(" ok")]],
    ["mail me@x.com :P", [text("mail me@x.com 😛")]],
    // Not a link, so its ":/" is an emoticon like any other.
    ["ftp://x.org and www.", [text("ftp😕/x.org and www.")]],
    ["www.. x", [plain("www.."), text(" x")]],
    ["a\nwww.b.dk\nc", [text("a\n"), link("www.b.dk", "https://www.b.dk"), text("\nc")]],
    ["", []],
  ])("%j", (input, expected) => {
    expect(tokenizeMessageText(input)).toEqual(expected);
  });
});

describe("normalizeLinkUrl", () => {
  it.each([
    ["  HTTP://EXAMPLE.com/x  ", "HTTP://EXAMPLE.com/x"],
    ["https://a.b", "https://a.b"],
    ["WWW.Example.com", "https://WWW.Example.com"],
    ["http://", ""],
    ["HTTPS://", ""],
    ["   ", ""],
    ["ftp://a.b", ""],
    ["javascript:alert(1)", ""],
    ["mailto:a@b.c", ""],
  ])("%j gives %j", (input, expected) => {
    expect(normalizeLinkUrl(input)).toBe(expected);
  });
});

describe("splitTrailingPunctuation", () => {
  it.each([
    ["www.a.com).", "www.a.com", ")."],
    ["https://a.b/(x)", "https://a.b/(x", ")"],
    ["a.b!?:;'\"],", "a.b", "!?:;'\"],"],
    ["))", "", "))"],
    ["https://a.b/x", "https://a.b/x", ""],
  ])("%j", (input, url, trailing) => {
    expect(splitTrailingPunctuation(input)).toEqual({ url, trailing });
  });
});

describe("lowerCaseScheme", () => {
  it.each([
    ["HTTPS://Example.COM/Path", "https://Example.COM/Path"],
    ["Http://a", "http://a"],
    ["https://already", "https://already"],
  ])("%j gives %j", (input, expected) => {
    expect(lowerCaseScheme(input)).toBe(expected);
  });
});
