import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { Client } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { openChatFromList, startSignedIn } from "./harness/signed-in";
import { sleep, WAIT_MS, waitFor } from "./harness/wait";
import { type WindowPixels, X11 } from "./harness/x11";

// What a window without the focus shows on screen, read from the X server: what changed in its
// page, and what another window uncovered. The display has a window manager and no compositing
// manager, as many X11 desktops; the client renders as the product does (the test harness
// otherwise turns the web view's DMA-BUF renderer off).
const ALICE = 1;
const BOB = 2;
const CHAT_LABEL = `chat-${BOB}`;
const CHAT_TITLE = "Chat \u2013 Bob Brown";

const world = sharedServiceAndDisplay();
let client: Client;
let x11: X11;
let mainXid: string;
let chatXid: string;

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

// The pixels of `box` (the whole window without one), as one text to compare.
const pixelsOf = (pixels: WindowPixels, box?: Box): string => {
  const { x, y, width, height } = box ?? { x: 0, y: 0, width: pixels.width, height: pixels.height };
  const rows: string[] = [];
  for (let row = y; row < y + height; row += 1) {
    const values: number[] = [];
    for (let column = x; column < x + width; column += 1) values.push(pixels.at(column, row));
    rows.push(values.join(","));
  }
  return rows.join("\n");
};

const chatPixels = async (box?: Box) => pixelsOf(await x11.pixels(chatXid), box);

// How many pixels of `box` differ from `expected`.
const differing = (expected: string, actual: string): number => {
  const want = expected.split(/[,\n]/);
  const got = actual.split(/[,\n]/);
  return want.filter((value, at) => value !== got[at]).length;
};

// The window's pixels once two readings half a second apart agree.
const settledPixels = (box?: Box) =>
  waitFor("the chat window to settle", async () => {
    const first = await chatPixels(box);
    await sleep(500);
    return (await chatPixels(box)) === first ? first : undefined;
  });

// Waits until the window shows `expected` in `box`; fails with what it still shows otherwise.
async function waitToShow(what: string, expected: string, box?: Box): Promise<void> {
  let stale = -1;
  await waitFor(
    what,
    async () => {
      stale = differing(expected, await chatPixels(box));
      return stale === 0 ? true : undefined;
    },
    WAIT_MS,
    200,
  ).catch((error: unknown) => {
    throw new Error(`${String(error)}; ${stale} pixels still differ`, { cause: error });
  });
}

const typingFrame = (isTyping: boolean) =>
  world.service.control.sendRaw({
    userId: ALICE,
    text: JSON.stringify({ type: "TYPING_UPDATE", data: { fromUserId: BOB, isTyping } }),
  });

async function onlyWindow(title: string): Promise<string> {
  return waitFor(`one window titled ${title}`, async () => {
    const found = await x11.windowsOf(client.pid, title);
    return found.length === 1 ? found[0] : undefined;
  });
}

describe("a window without the focus", () => {
  let typingRow: Box;

  beforeAll(async () => {
    x11 = new X11(world.display.name);
    client = await startSignedIn(world, ALICE, "repaint-alice", {
      WEBKIT_DISABLE_DMABUF_RENDERER: "0",
    });
    await openChatFromList(client, "Bob Brown", CHAT_LABEL);
    const { browser } = client;
    typingRow = await browser.execute(() => {
      const box = document.querySelector("[data-testid=typing-row]")?.getBoundingClientRect();
      if (!box) throw new Error("no typing row");
      return { x: box.left, y: box.top, width: box.width, height: box.height };
    });
    mainXid = await onlyWindow("Nuvik");
    chatXid = await onlyWindow(CHAT_TITLE);
    // Side by side, the pointer over neither; the main window has the focus.
    await x11.command("xdotool", ["windowmove", "--sync", chatXid, "40", "100"]);
    await x11.command("xdotool", ["windowmove", "--sync", mainXid, "700", "100"]);
    await x11.command("xdotool", ["mousemove", "1270", "790"]);
    await x11.command("xdotool", ["windowactivate", "--sync", mainXid]);
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("clears a line that goes away", async () => {
    const before = await settledPixels(typingRow);
    typingFrame(true);
    await waitFor("the typing line on screen", async () =>
      differing(before, await chatPixels(typingRow)) > 0 ? true : undefined,
    );
    typingFrame(false);
    await waitToShow("the typing line to go from the screen", before, typingRow);
    expect((await x11.command("xdotool", ["getactivewindow"])).trim()).toBe(mainXid);
  });

  it("paints again what another window covered", async () => {
    const before = await settledPixels();
    await x11.command("xdotool", ["windowmove", "--sync", mainXid, "100", "200"]);
    await waitFor("the main window over the chat window", async () =>
      differing(before, await chatPixels()) > 0 ? true : undefined,
    );
    await x11.command("xdotool", ["windowmove", "--sync", mainXid, "700", "100"]);
    await waitToShow("the chat window whole again", before);
    expect((await x11.command("xdotool", ["getactivewindow"])).trim()).toBe(mainXid);
  });
});
