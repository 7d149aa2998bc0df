import { readFileSync, readdirSync } from "node:fs";
import { dirname, resolve } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, startClient } from "./harness/client";
import { type Display, startDisplay } from "./harness/display";
import { clientBinary } from "./harness/paths";
import { isAlive, stopAll } from "./harness/processes";
import { sleep, waitFor } from "./harness/wait";
import { X11 } from "./harness/x11";

describe("the program at start", () => {
  let display: Display;
  let client: Client;
  let x11: X11;

  beforeAll(async () => {
    display = await startDisplay();
    x11 = new X11(display.name);
    client = await startClient({ display });
  });

  afterAll(async () => {
    await client?.stop();
    await display?.stop();
    await stopAll();
  });

  it("opens the main window with its title, size, minimum width and icon", async () => {
    const xid = await waitFor("the main window", async () => {
      const found = await x11.windowsOf(client.pid, "Nuvik");
      return found.length === 1 ? found[0] : undefined;
    });
    expect(await x11.geometry(xid)).toEqual({ width: 280, height: 520 });
    expect(await client.browser.execute(() => [window.innerWidth, window.innerHeight])).toEqual([
      280, 520,
    ]);
    expect(await x11.property(xid, "WM_NORMAL_HINTS")).toMatch(
      /program specified minimum size: 275 by \d+/,
    );
    expect(await x11.property(xid, "_NET_WM_ICON")).toContain("Icon (32 x 32)");

    await x11.command("xdotool", ["windowsize", xid, "200", "520"]);
    await sleep(300);
    expect((await x11.geometry(xid)).width).toBe(275);
  });

  it("serves the page shell as HTML for the root and for page paths with a query", async () => {
    const { browser } = client;
    expect(await browser.getUrl()).toBe("nuvik://localhost/");
    expect(await browser.execute(() => document.contentType)).toBe("text/html");
    // Asked for by the page itself: a chat page without a session token would leave at once.
    const served = await browser.executeAsync((done: (type: string) => void) => {
      void fetch("/chat?x=1").then((response) => done(response.headers.get("content-type") ?? ""));
    });
    expect(served).toMatch(/^text\/html/);
  });

  it("loads the shared library's entry as a second module on demand", async () => {
    const { browser } = client;
    await waitFor("the sign-in screen", async () =>
      (await browser.$('[data-view="LoginScreen"]').isExisting()) ? true : undefined,
    );
    // The shared library's entry is a chunk of its own (named after its folder) that the page
    // shell does not load itself.
    const dist = resolve(dirname(clientBinary), "dist");
    const shell = readFileSync(resolve(dist, "index.html"), "utf8");
    const chunks = readdirSync(resolve(dist, "assets")).filter(
      (name) => /^libraryEntry-[\w-]+\.js$/.test(name) && !shell.includes(name),
    );
    expect(chunks).toHaveLength(1);
    // Written as text: the test runner would rewrite an import() in a function.
    const entry = await browser.execute(
      `return import("/assets/" + arguments[0]).then((module) =>
         ({ names: Object.keys(module).length, app: module.APP_NAME }))`,
      chunks[0] ?? "",
    );
    expect(entry).toEqual({ names: 54, app: "Nuvik" });
  });

  it("keeps running after the main window closes while another is open, then exits with 0", async () => {
    const { browser } = client;
    const main = await browser.getWindowHandle();
    const { handle: other } = await browser.createWindow("window");
    expect(other).not.toBe(main);
    expect(await browser.getWindowHandles()).toHaveLength(2);

    await browser.switchToWindow(main);
    await browser.closeWindow();
    await sleep(500);
    expect(isAlive(client.pid)).toBe(true);
    expect(client.exitCode()).toBeUndefined();

    await browser.switchToWindow(other);
    await browser.closeWindow().catch(() => undefined);
    expect(await client.waitForExit()).toBe(0);
  });
});

describe("the program with one window", () => {
  let display: Display;

  beforeAll(async () => {
    display = await startDisplay();
  });
  afterAll(async () => {
    await display?.stop();
    await stopAll();
  });

  it("ends with 0 when its only window closes", async () => {
    const client = await startClient({ display });
    try {
      await client.browser.closeWindow().catch(() => undefined);
      expect(await client.waitForExit()).toBe(0);
    } finally {
      await client.stop();
    }
  });
});
