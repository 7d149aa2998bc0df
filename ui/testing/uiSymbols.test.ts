import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { describe, expect, it } from "vitest";

import { EMOTICON_RULES, TOP100_POPULAR_EMOJIS } from "../foundation";
import {
  collectUiSymbols,
  isEmojiPresentation,
  symbolsInText,
  textsOfSource,
  uiRoot,
  uiSourceFiles,
} from "./uiSymbols";

const repoRoot = resolve(uiRoot, "..");
const symbols = collectUiSymbols();
const texts = symbols.map((symbol) => symbol.text);

// The code point ranges of the "Nuvik Emoji" face of the colour font in assets/fonts.css.
function emojiFaceRanges(): [number, number][] {
  const css = readFileSync(join(repoRoot, "assets/fonts.css"), "utf8");
  const faces = [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map((m) => m[1] ?? "");
  const colour = faces.find((face) => face.includes("Noto Color Emoji"));
  const range = /unicode-range:([^;]*);/.exec(colour ?? "")?.[1] ?? "";
  return range.split(",").map((part) => {
    const [from = "", to] = part.trim().replace(/^U\+/, "").split("-");
    return [parseInt(from, 16), parseInt(to ?? from, 16)];
  });
}

describe("the icon and emoticon characters of ui/", () => {
  it("are found in strings, templates and JSX text, also written as escapes", () => {
    const found = textsOfSource(
      "x.tsx",
      'const a = "\\u{1F7E2}"; const b = `♪ ${c}`; const d = <b>＋</b>; // ⏻ in a comment',
    ).flatMap(symbolsInText);
    expect(found).toEqual(["\u{1F7E2}", "♪", "＋"]);
  });

  it("leave letters, punctuation and ASCII out", () => {
    expect(symbolsInText("Tilføj… – · “quotes” <3 :) $ + ~")).toEqual([]);
    expect(symbolsInText("a ❤️ b 🙂‍↕️ c ×")).toEqual(["❤️", "🙂‍↕️", "×"]);
  });

  it("hold every icon of the toolbar, the buddy list and the chat window", () => {
    for (const icon of ["＋", "⏻", "✎", "✉", "👥", "▼", "♫", "♪", "📎", "👋", "😊", "×"]) {
      expect(texts).toContain(icon);
    }
    for (const mark of ["🟢", "🟡", "🔴", "⚪️", "🌐", "💬"]) expect(texts).toContain(mark);
  });

  it("hold the whole emoticon table and the popular emoji", () => {
    for (const { emoji } of EMOTICON_RULES) expect(texts).toContain(emoji);
    for (const emoji of TOP100_POPULAR_EMOJIS) expect(texts).toContain(emoji);
  });

  it("tell emoji from text symbols as Unicode does", () => {
    expect(["😀", "❤️", "⚪️", "🙂‍↕️", "🟢"].every(isEmojiPresentation)).toBe(true);
    expect(["✉", "✎", "⏻", "＋", "♪", "×", "❤"].some(isEmojiPresentation)).toBe(false);
  });

  // An emoji whose first code point is emoji by default comes from the colour font named first;
  // one written with U+FE0F after a text-default character reaches it through WebKit's fallback.
  it("are each an emoji the colour face serves, or one asked for with U+FE0F", () => {
    const ranges = emojiFaceRanges();
    const served = (point: number) => ranges.some(([from, to]) => point >= from && point <= to);
    const left = texts.filter((text) => {
      if (!isEmojiPresentation(text)) return false;
      const first = text.codePointAt(0) ?? 0;
      return !served(first) && !text.includes("\uFE0F");
    });
    expect(left).toEqual([]);
    // …and the face serves nothing of ordinary text.
    for (const text of ["A", "0", "#", "*", "é", "…", "✉", "✎", "×", "♪"]) {
      expect(served(text.codePointAt(0) ?? 0)).toBe(false);
    }
  });
});

describe("the font stacks of the pages", () => {
  it("all start with the emoji family, or inherit", () => {
    const stacks: string[] = [];
    const bare: string[] = [];
    for (const file of uiSourceFiles()) {
      const source = readFileSync(file, "utf8");
      for (const match of source.matchAll(/fontFamily:\s*([^,\n]+)/g)) {
        const value = (match[1] ?? "").trim();
        const name = `${file.slice(uiRoot.length + 1)}: ${value}`;
        stacks.push(name);
        const named = /^[A-Za-z_]\w*$/.test(value) && source.includes(`${value} = withEmojiFont(`);
        if (!value.startsWith("withEmojiFont(") && value !== '"inherit"' && !named) bare.push(name);
      }
    }
    expect(stacks.length).toBeGreaterThan(5);
    expect(bare).toEqual([]);
    const shell = readFileSync(join(repoRoot, "assets/index.html"), "utf8");
    expect(shell).toContain('href="./fonts.css"');
    const rules = [...shell.matchAll(/font-family:([^;]*);/g)].map((rule) => rule[1]?.trim());
    expect(rules.length).toBe(2);
    for (const rule of rules) expect(rule).toMatch(/^"Nuvik Emoji",/);
  });
});
