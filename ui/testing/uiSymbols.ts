// Every icon and emoticon character the interface draws, collected from its source: the text of
// every string, template and JSX text in ui/ (tests and test support left out) split into
// user-perceived characters, keeping those that hold a symbol outside ASCII (a pictograph, a
// dingbat, a math or other symbol) together with their variation selectors and joiners.
// Letters, digits, punctuation ("…", "–", "·") and spaces are ordinary text.
//
// A unit test checks the list against the font set-up (assets/fonts.css), and the e2e test
// (tests/e2e/glyphs.e2e.ts) draws every entry in the real window, so that a new icon is checked
// the moment it is written.
//
// As a command, `npx tsx ui/testing/uiSymbols.ts` prints the list, one entry a line: the
// character, its code points, whether it is an emoji, and where it is used.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import ts from "typescript";

export const uiRoot = resolve(import.meta.dirname, "..");

// A user-perceived character that is drawn as an icon: a symbol outside ASCII, a pictograph or a
// part of an emoji sequence (regional indicator, keycap).
const SYMBOL = /[\p{S}\p{Extended_Pictographic}\p{Regional_Indicator}\u20E3]/u;
const isAscii = (text: string) => [...text].every((c) => (c.codePointAt(0) ?? 0) < 0x80);

export interface UiSymbol {
  text: string; // one user-perceived character
  files: string[]; // where it is used, relative to ui/
}

// Whether a character is drawn as a colour emoji (Unicode's emoji presentation: a pictograph that
// is one by default, one asked for with U+FE0F, a sequence with a joiner, a keycap, a flag or a
// skin tone) or as a text symbol in the colour of the text.
export function isEmojiPresentation(text: string): boolean {
  return (
    /\uFE0F|\u200D|\u20E3|\p{Regional_Indicator}|\p{Emoji_Modifier}/u.test(text) ||
    /^\p{Emoji_Presentation}/u.test(text)
  );
}

// The interface's own source files (not its tests nor ui/testing/), sorted by path.
export function uiSourceFiles(dir = uiRoot): string[] {
  const found: string[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (path !== join(uiRoot, "testing")) found.push(...uiSourceFiles(path));
    } else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) {
      found.push(path);
    }
  }
  return found.sort();
}

// The text values of one file's string literals, template pieces and JSX texts.
export function textsOfSource(fileName: string, source: string): string[] {
  const kind = fileName.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, false, kind);
  const texts: string[] = [];
  const visit = (node: ts.Node): void => {
    if (
      ts.isStringLiteral(node) ||
      ts.isNoSubstitutionTemplateLiteral(node) ||
      ts.isTemplateHead(node) ||
      ts.isTemplateMiddle(node) ||
      ts.isTemplateTail(node) ||
      ts.isJsxText(node)
    ) {
      texts.push(node.text);
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return texts;
}

const graphemes = new Intl.Segmenter("en", { granularity: "grapheme" });

export function symbolsInText(text: string): string[] {
  const found: string[] = [];
  for (const { segment } of graphemes.segment(text)) {
    if (!isAscii(segment) && SYMBOL.test(segment)) found.push(segment);
  }
  return found;
}

// Every icon and emoticon character of ui/, in the order first met (files sorted by path).
export function collectUiSymbols(root = uiRoot): UiSymbol[] {
  const byText = new Map<string, UiSymbol>();
  for (const path of uiSourceFiles(root)) {
    const name = relative(root, path);
    for (const text of textsOfSource(path, readFileSync(path, "utf8"))) {
      for (const symbol of symbolsInText(text)) {
        const entry = byText.get(symbol) ?? { text: symbol, files: [] };
        if (!entry.files.includes(name)) entry.files.push(name);
        byText.set(symbol, entry);
      }
    }
  }
  return [...byText.values()];
}

export const codePoints = (text: string): string =>
  [...text]
    .map((c) => `U+${c.codePointAt(0)?.toString(16).toUpperCase().padStart(4, "0")}`)
    .join(" ");

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  for (const symbol of collectUiSymbols()) {
    const kind = isEmojiPresentation(symbol.text) ? "emoji" : "text";
    process.stdout.write(
      `${symbol.text}\t${codePoints(symbol.text)}\t${kind}\t${symbol.files.join(" ")}\n`,
    );
  }
}
