import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { Client } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { startProcess } from "./harness/processes";
import { startSignedIn } from "./harness/signed-in";
import { waitFor } from "./harness/wait";
import { X11 } from "./harness/x11";

// Where the client's new windows appear on the desktop, read from the X server: each with its
// window manager's frame inside the work area (the screen less a panel at its foot), beside the
// main window.
const ALICE = 1;
const PANEL_HEIGHT = 60;

const world = sharedServiceAndDisplay();
let client: Client;
let x11: X11;

interface Frame {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const numbers = (text: string) => (text.match(/-?\d+/g) ?? []).map(Number);

// The window's frame on the screen: its own area and what the window manager adds around it.
async function frameOf(xid: string): Promise<Frame> {
  const info = await x11.command("xwininfo", ["-id", xid]);
  const read = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  const [left = 0, right = 0, top = 0, bottom = 0] = numbers(
    await x11.property(xid, "_NET_FRAME_EXTENTS"),
  );
  const x = read("Absolute upper-left X");
  const y = read("Absolute upper-left Y");
  return {
    left: x - left,
    top: y - top,
    right: x + read("Width") + right,
    bottom: y + read("Height") + bottom,
  };
}

async function workArea(): Promise<Frame> {
  const [x = 0, y = 0, width = 0, height = 0] = numbers(
    await x11.command("xprop", ["-root", "_NET_WORKAREA"]),
  );
  return { left: x, top: y, right: x + width, bottom: y + height };
}

const onlyWindow = (title: string) =>
  waitFor(`one window titled ${title}`, async () => {
    const found = await x11.windowsOf(client.pid, title);
    return found.length === 1 ? found[0] : undefined;
  });

// The window's frame once it stays where it is.
const settledFrame = (xid: string) =>
  waitFor(`the window ${xid} to settle`, async () => {
    const first = await frameOf(xid);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const second = await frameOf(xid);
    return JSON.stringify(first) === JSON.stringify(second) ? second : undefined;
  });

describe("new windows", () => {
  beforeAll(async () => {
    x11 = new X11(world.display.name);
    client = await startSignedIn(world, ALICE, "placement-alice");
    const { browser } = client;
    await browser.$("button*=Bob Brown").waitForClickable();
    // A panel along the foot of the screen, which the window manager keeps free.
    const env = { ...process.env, DISPLAY: world.display.name };
    startProcess("xmessage", ["-title", "panel", "-geometry", "1280x40+0+760", "panel"], { env });
    const panel = await waitFor("the panel", async () => {
      const found = await x11
        .command("xdotool", ["search", "--onlyvisible", "--name", "^panel$"])
        .catch(() => "");
      return found.split("\n").find(Boolean);
    });
    const strut = `0,0,0,${PANEL_HEIGHT},0,0,0,0,0,0,0,1279`;
    const strutProperty = ["-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL"];
    await x11.command("xprop", ["-id", panel, ...strutProperty, strut]);
    await waitFor("the work area without the panel", async () => {
      const area = await workArea();
      return area.bottom === 800 - PANEL_HEIGHT ? true : undefined;
    });
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("open inside the work area, beside the main window, wherever the main window is", async () => {
    const area = await workArea();
    const main = await onlyWindow("Nuvik");
    // The main window low on the screen, and then at its right end too, as a user may leave it.
    const places = [
      { x: 40, y: area.bottom - 560 },
      { x: area.right - 300, y: area.bottom - 560 },
    ];
    for (const place of places) {
      await x11.command("xdotool", [
        "windowmove",
        "--sync",
        main,
        String(place.x),
        String(place.y),
      ]);
      const mainFrame = await settledFrame(main);
      const opened: { title: string; frame: Frame }[] = [];
      for (const [button, title] of [
        ["button*=Bob Brown", "Chat \u2013 Bob Brown"],
        ["button*=Carol", "Chat \u2013 Carol Clark"],
        ["button[aria-label='Start group chat']", "Start Group Chat"],
      ] as const) {
        await client.browser.$(button).click();
        opened.push({ title, frame: await settledFrame(await onlyWindow(title)) });
      }
      for (const { title, frame } of opened) {
        const where = { title, main: mainFrame, frame };
        expect(frame.left, JSON.stringify(where)).toBeGreaterThanOrEqual(area.left);
        expect(frame.top, JSON.stringify(where)).toBeGreaterThanOrEqual(area.top);
        expect(frame.right, JSON.stringify(where)).toBeLessThanOrEqual(area.right);
        expect(frame.bottom, JSON.stringify(where)).toBeLessThanOrEqual(area.bottom);
      }
      // The first one beside the main window, level with it, not over it.
      const [first] = opened;
      expect(first?.frame.top).toBe(mainFrame.top);
      const beside =
        (first?.frame.left ?? 0) >= mainFrame.right || (first?.frame.right ?? 0) <= mainFrame.left;
      expect(beside).toBe(true);
      for (const { title } of opened) {
        await x11.command("wmctrl", ["-i", "-c", await onlyWindow(title)]);
        await waitFor(`${title} to close`, async () =>
          (await x11.windowsOf(client.pid, title)).length === 0 ? true : undefined,
        );
      }
    }
  });
});
