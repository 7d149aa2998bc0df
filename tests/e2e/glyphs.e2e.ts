import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { EMOTICON_RULES, TOP100_POPULAR_EMOJIS } from "../../ui/foundation";
import { buildPickerEmojis } from "../../ui/chat/pickerEmojis";
import { codePoints, collectUiSymbols, isEmojiPresentation } from "../../ui/testing/uiSymbols";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { repoRoot } from "./harness/paths";
import { inWindow } from "./harness/windows";

// Every icon and emoticon character of the interface, drawn in the real window of the test build
// onto a canvas with the font stacks of the pages themselves: none may come out as the box that
// stands for a missing glyph (the drawing of an unassigned code point), nor blank; an emoji must
// come out in colour and as one glyph (a joined sequence drawn as its parts is not its glyph).
//
// Once with only the fonts that scripts/setup.sh installs (the font packages of
// scripts/packages.txt: the client sees a fontconfig file of its own), whatever else this machine
// has, as on a machine set up by the README's commands; and once with the machine's own fonts.

const world = sharedServiceAndDisplay();

const ALICE = { id: 1 };
const BOB_NAME = "Bob Brown";

interface Drawn {
  text: string;
  emoji: boolean;
}

// What is checked: every symbol in ui/, the whole emoticon table, the picker's list and the
// popular emoji on their own (also where the source would hold them in some other way).
function charactersToCheck(): Drawn[] {
  const texts = new Set<string>([
    ...collectUiSymbols().map((symbol) => symbol.text),
    ...EMOTICON_RULES.map((rule) => rule.emoji),
    ...TOP100_POPULAR_EMOJIS,
    ...buildPickerEmojis(),
  ]);
  return [...texts].map((text) => ({ text, emoji: isEmojiPresentation(text) }));
}

// The folders holding the fonts of the font packages that the set-up installs.
function setUpFontFolders(): string[] {
  const packages = readFileSync(join(repoRoot, "scripts/packages.txt"), "utf8")
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line.startsWith("fonts-"));
  const folders = new Set<string>();
  for (const name of packages) {
    let files: string;
    try {
      files = execFileSync("dpkg", ["-L", name], { encoding: "utf8" });
    } catch {
      throw new Error(`the font package ${name} is not installed: run scripts/setup.sh`);
    }
    for (const file of files.split("\n")) {
      if (/^\/usr\/share\/fonts\/.*\.(ttf|otf|ttc)$/.test(file)) folders.add(dirname(file));
    }
  }
  return [...folders].sort();
}

function freshMachineFonts(home: ClientHome): Record<string, string> {
  const file = join(home.root, "fonts.conf");
  const folders = setUpFontFolders().map((folder) => `  <dir>${folder}</dir>`);
  writeFileSync(
    file,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
${folders.join("\n")}
  <cachedir>${join(home.cacheHome, "fontconfig")}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
`,
  );
  return { FONTCONFIG_FILE: file };
}

interface Finding {
  text: string;
  problem: string;
}

// Runs in the page: draws each character with `family` and says what is wrong with each.
async function drawEach(
  browser: WebdriverIO.Browser,
  family: string,
  characters: Drawn[],
): Promise<Finding[]> {
  return browser.executeAsync(
    (family: string, characters: Drawn[], done: (found: Finding[]) => void) => {
      const SIZE = 40;
      const font = `${SIZE}px ${family}`;
      const canvas = document.createElement("canvas");
      canvas.width = SIZE * 5;
      canvas.height = SIZE * 2;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      if (!context) throw new Error("no 2d context");
      const draw = (text: string, colour = "#000") => {
        context.clearRect(0, 0, canvas.width, canvas.height);
        context.font = font;
        context.fillStyle = colour;
        context.textBaseline = "alphabetic";
        context.fillText(text, SIZE / 2, SIZE * 1.4);
        return {
          pixels: context.getImageData(0, 0, canvas.width, canvas.height).data,
          width: context.measureText(text).width,
        };
      };
      const same = (a: Uint8ClampedArray, b: Uint8ClampedArray) => a.every((v, i) => v === b[i]);
      const blank = (a: Uint8ClampedArray) => a.every((v, i) => i % 4 !== 3 || v === 0);
      // A colour emoji is a picture of its own: drawn in red and in blue, it comes out the same.
      const inTextColour = (text: string) =>
        !same(draw(text, "#f00").pixels, draw(text, "#00f").pixels);
      const all = characters.map((c) => c.text).join("");
      void document.fonts
        .load(font, all)
        .then(() => document.fonts.ready)
        .then(() => {
          // The missing-glyph drawings: an unassigned code point and a private-use one.
          const missing = [draw("\u0378").pixels, draw("\uE000").pixels];
          const found: Finding[] = [];
          for (const { text, emoji } of characters) {
            const { pixels, width } = draw(text);
            if (missing.some((box) => same(pixels, box))) {
              found.push({ text, problem: "the missing-glyph box" });
            } else if (blank(pixels)) {
              found.push({ text, problem: "nothing drawn" });
            } else if (emoji && inTextColour(text)) {
              found.push({ text, problem: "drawn in the text colour, not as a colour emoji" });
            } else if (emoji && width > SIZE * 1.6) {
              found.push({ text, problem: `more than one glyph (${Math.round(width)} px wide)` });
            }
          }
          done(found);
        });
    },
    family,
    characters,
  );
}

// Runs in the page: draws each text with `family` and with `reference`, in every weight and slant
// the pages use, and gives the texts that come out differently.
async function differences(
  browser: WebdriverIO.Browser,
  family: string,
  reference: string,
  texts: string[],
): Promise<string[]> {
  return browser.executeAsync(
    (family: string, reference: string, texts: string[], done: (found: string[]) => void) => {
      const canvas = document.createElement("canvas");
      canvas.width = 900;
      canvas.height = 40;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      if (!context) throw new Error("no 2d context");
      const draw = (font: string, text: string) => {
        context.clearRect(0, 0, canvas.width, canvas.height);
        context.font = font;
        context.fillText(text, 4, 28);
        return context.getImageData(0, 0, canvas.width, canvas.height).data;
      };
      const styles = ["", "bold ", "italic ", "italic bold ", "600 "];
      const found: string[] = [];
      const all = texts.join("");
      const loads = styles.map((style) => document.fonts.load(`${style}20px ${family}`, all));
      void Promise.allSettled(loads).then(() => {
        for (const style of styles) {
          for (const text of texts) {
            const ours = draw(`${style}20px ${family}`, text);
            const theirs = draw(`${style}20px ${reference}`, text);
            if (!ours.every((v, i) => v === theirs[i])) found.push(`${style}${text}`);
          }
        }
        done(found);
      });
    },
    family,
    reference,
    texts,
  );
}

// The font stacks an element of each page draws its text with.
const familyOf = (browser: WebdriverIO.Browser, selector: string, holding = "") =>
  browser.execute(
    (selector: string, holding: string) => {
      const element = [...document.querySelectorAll(selector)].find((found) =>
        (found.textContent ?? "").includes(holding),
      );
      if (!element) throw new Error(`nothing matches ${selector}`);
      return getComputedStyle(element).fontFamily;
    },
    selector,
    holding,
  );

const setups = [
  { name: "with only the fonts that the set-up installs", fresh: true },
  { name: "with the fonts this machine has", fresh: false },
];

describe.each(setups)("every icon and emoticon character $name", ({ fresh }) => {
  let client: Client;
  const stacks = new Map<string, string>(); // where → font stack
  const characters = charactersToCheck();

  beforeAll(async () => {
    world.service.control.reset();
    const home = makeHome("glyphs");
    client = await startClient({
      display: world.display,
      home,
      env: fresh ? freshMachineFonts(home) : {},
    });
    const main = await inWindow(client.browser, "main");
    const token = world.service.control.issueToken(ALICE.id);
    await main.execute((value: string) => localStorage.setItem("im_token", value), token);
    await main.url("nuvik://localhost/");
    const row = await main.$(`button*=${BOB_NAME}`);
    await row.waitForClickable();
    stacks.set("main window, buddy row", await familyOf(main, "button", BOB_NAME));
    stacks.set("main window, toolbar", await familyOf(main, 'button[aria-label="Add buddy"]'));
    stacks.set("main window, header", await familyOf(main, "[data-me-name]"));

    await row.click();
    const chat = await inWindow(client.browser, "chat-2");
    await chat.$("main[data-listening=true]").waitForExist();
    stacks.set("chat window, conversation", await familyOf(chat, "[data-testid=conversation]"));
    stacks.set("chat window, composer", await familyOf(chat, "textarea"));
    const pickerButton = await chat.$('button[aria-label="Insert emoticon"]');
    stacks.set("chat window, tools", await familyOf(chat, 'button[aria-label="Insert emoticon"]'));
    await pickerButton.click();
    await chat.$("[data-testid=emoticon-picker]").waitForExist();
    stacks.set("chat window, picker", await familyOf(chat, "[data-testid=emoticon-picker] button"));
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("holds the emoticon table, the popular emoji and the icons of ui/", () => {
    const texts = characters.map((c) => c.text);
    for (const { emoji } of EMOTICON_RULES) expect(texts).toContain(emoji);
    for (const emoji of TOP100_POPULAR_EMOJIS) expect(texts).toContain(emoji);
    for (const icon of ["＋", "⏻", "✎", "✉", "👥", "📎", "👋", "😊", "🟢", "🟡", "🌐"]) {
      expect(texts).toContain(icon);
    }
  });

  it("tells the missing-glyph box from a glyph", async () => {
    const [[, family = ""] = []] = [...stacks];
    const browser = await inWindow(client.browser, "main");
    const drawn = await drawEach(browser, family, [
      { text: "\u0379", emoji: false }, // unassigned, as the reference U+0378
      { text: "\u{10FFFD}", emoji: false }, // private use
      { text: "A", emoji: false },
      { text: "A", emoji: true }, // a letter is no colour emoji
    ]);
    expect(drawn.map((found) => found.problem)).toEqual([
      "the missing-glyph box",
      "the missing-glyph box",
      "drawn in the text colour, not as a colour emoji",
    ]);
  });

  it("leaves ordinary text as the text font draws it", async () => {
    const sample = [
      "Bob Brown says: Hi Alice, how are you? 12:30",
      "Tilføj buddy – Søg i buddies… «Æble» ÅØæøå",
      "Bob Brown is typing… (234 567 891) #1 *2* 0-9",
    ];
    for (const [where, family] of stacks) {
      const browser = await inWindow(client.browser, where.startsWith("main") ? "main" : "chat-2");
      const reference = family.replace(/^"Nuvik Emoji",\s*/, "");
      expect(reference).not.toBe(family);
      expect(await differences(browser, family, reference, sample), where).toEqual([]);
    }
  });

  it("draws each with a real glyph, with every font stack of the pages", async () => {
    const problems: string[] = [];
    for (const [where, family] of stacks) {
      const label = where.startsWith("main") ? "main" : "chat-2";
      const browser = await inWindow(client.browser, label);
      for (const { text, problem } of await drawEach(browser, family, characters)) {
        problems.push(`${where} (${family}): ${text} ${codePoints(text)}: ${problem}`);
      }
    }
    expect(problems).toEqual([]);
  });
});
