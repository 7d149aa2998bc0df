import { mkdtempSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import type { Client } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { startProcess, stopProcess } from "./harness/processes";
import { openChatFromList, startSignedIn } from "./harness/signed-in";
import { waitFor } from "./harness/wait";
import { X11 } from "./harness/x11";

// Pasting into the chat window's composer from the system clipboard, which another program
// (xclip) owns, with real key presses and the field's own context menu.
const ALICE = 1;
const BOB = 2;
const CHAT_LABEL = `chat-${BOB}`;
const CHAT_TITLE = "Chat \u2013 Bob Brown";
const PICTURE = encodePng(5, 4, new Uint8Array(5 * 4 * 4).fill(90));
const PASTED_NAME = /^pasted-\d+\.png$/;

const world = sharedServiceAndDisplay();
let client: Client;
let x11: X11;
let chatXid: string;
let clipboardOwner: ReturnType<typeof startProcess> | undefined;
const files = () => mkdtempSync(join(client.home.root, "clipboard-"));

// Puts `bytes` on the clipboard as `type`, held by xclip until the next test.
async function putOnClipboard(type: string, bytes: Uint8Array | string): Promise<void> {
  const file = join(files(), "content");
  writeFileSync(file, bytes);
  const args = ["-quiet", "-selection", "clipboard", "-i", file];
  if (type !== "text") args.push("-t", type);
  clipboardOwner = startProcess("xclip", args, {
    env: { ...process.env, DISPLAY: world.display.name },
  });
  const target = type === "text" ? "UTF8_STRING" : type;
  await waitFor(`the clipboard to offer ${target}`, async () => {
    const targets = await x11
      .command("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"])
      .catch(() => "");
    return targets.split("\n").includes(target) ? true : undefined;
  });
}

const chips = () =>
  client.browser.execute(() =>
    [...document.querySelectorAll("[data-testid=image-chip] > span[title]")].map(
      (chip) => chip.textContent ?? "",
    ),
  );

const menusShown = () => [...client.output().matchAll(/^nuvik: context menu \d+: (.*)$/gm)];

// The composer has the keyboard focus in the active chat window.
async function focusComposer(): Promise<void> {
  await x11.command("xdotool", ["windowactivate", "--sync", chatXid]);
  await client.browser.$("textarea").click();
}

describe("pasting into the chat window", () => {
  beforeAll(async () => {
    x11 = new X11(world.display.name);
    client = await startSignedIn(world, ALICE, "paste-alice");
    await openChatFromList(client, "Bob Brown", CHAT_LABEL);
    chatXid = await waitFor("the chat window on screen", async () => {
      const [found] = await x11.windowsOf(client.pid, CHAT_TITLE);
      return found;
    });
  });

  afterEach(async () => {
    if (clipboardOwner) await stopProcess(clipboardOwner);
    clipboardOwner = undefined;
    // Each test starts with an empty composer.
    for (const remove of await client.browser.$$("[data-testid=image-chip] button")) {
      await remove.click();
    }
    await client.browser.$("textarea").clearValue();
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("takes a picture with Ctrl+V, and sends its bytes", async () => {
    await putOnClipboard("image/png", PICTURE);
    await focusComposer();
    await x11.command("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
    const [name] = await waitFor("the pasted picture's chip", async () => {
      const shown = await chips();
      return shown.length > 0 ? shown : undefined;
    });
    expect(name).toMatch(PASTED_NAME);
    expect(await client.browser.$("textarea").getValue()).toBe("");

    await client.browser.keys("Enter");
    const sent = await waitFor("the message with the picture at the service", () =>
      world.service.control
        .messages({ userId: ALICE })
        .find((message) => message.attachments.some((each) => each.filename === name)),
    );
    const [attachment] = sent.attachments;
    expect(attachment?.mime).toBe("image/png");
    const served = await fetch(`${world.service.url}/attachments/${attachment?.id ?? ""}`, {
      headers: { Authorization: `Bearer ${world.service.control.issueToken(BOB)}` },
    });
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(new Uint8Array(PICTURE));
  });

  it("takes a picture with the field's Paste entry", async () => {
    await putOnClipboard("image/png", PICTURE);
    await focusComposer();
    const { x, y } = await client.browser.execute(() => {
      const box = document.querySelector("textarea")?.getBoundingClientRect();
      return { x: Math.round((box?.left ?? 0) + 20), y: Math.round((box?.top ?? 0) + 10) };
    });
    const before = menusShown().length;
    await x11.command("xdotool", ["mousemove", "--window", chatXid, String(x), String(y)]);
    await x11.command("xdotool", ["click", "3"]);
    const menu = await waitFor("the field's menu", () => menusShown()[before]?.[1]);
    // The entries that can act on an empty field come first: Paste is the first.
    expect(menu.split(" ").slice(0, 3)).toEqual(["cut", "copy", "paste"]);
    await x11.command("xdotool", ["key", "Down", "Return"]);
    const shown = await waitFor("the pasted picture's chip", async () => {
      const found = await chips();
      return found.length > 0 ? found : undefined;
    });
    expect(shown).toEqual([expect.stringMatching(PASTED_NAME)]);
  });

  it("pastes a text as text with Ctrl+V", async () => {
    await putOnClipboard("text", "pasted words");
    await focusComposer();
    await x11.command("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
    await waitFor("the text in the composer", async () =>
      (await client.browser.$("textarea").getValue()) === "pasted words" ? true : undefined,
    );
    expect(await chips()).toEqual([]);
  });
});
