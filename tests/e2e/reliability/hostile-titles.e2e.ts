import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { waitFor } from "../harness/wait";
import { X11 } from "../harness/x11";
import { inWindow } from "../harness/windows";
import { signInWithToken } from "./support";

// A buddy whose display name holds a right-to-left override, a bell, an escape sequence and a
// line separator: the chat window's title, as the window manager shows it, carries none of them
// and reads in its own order.
const ALICE = 1;
const NAME = "\u202EMallory\u0007\u001B[31m Hacker\u2028Q";
// Controls (C0, DEL, C1), line and paragraph separators, direction embeddings and isolates.
// eslint-disable-next-line no-control-regex -- these are what the title must not hold
const FORBIDDEN = /[\u0000-\u001F\u007F-\u009F\u2028\u2029\u202A-\u202E\u2066-\u2069]/u;

describe("a buddy's name in a window title", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let buddy: number;
  const x11 = () => new X11(running.display.name);

  beforeAll(async () => {
    const mallory = running.service.control.addUser({
      email: "mallory@example.com",
      password: "password",
      displayName: NAME,
    });
    buddy = mallory.userId;
    running.service.control.linkBuddies(ALICE, buddy);
    client = await startClient({ display: running.display, home: makeHome("titles-alice") });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, running.service, ALICE);
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("shows the name without controls, breaks or direction overrides", async () => {
    const main = await inWindow(client.browser, "main");
    const row = await main.$("button*=Mallory");
    await row.waitForClickable();
    await row.click();
    const chat = await inWindow(client.browser, `chat-${buddy}`);
    await chat.$("main[data-listening=true]").waitForExist();
    const title = await waitFor("the chat window's title", async () => {
      for (const window of await x11().windowsOf(client.pid)) {
        const name = (await x11().command("xdotool", ["getwindowname", window])).replace(/\n$/, "");
        if (name.startsWith("Chat \u2013 ")) return name;
      }
      return undefined;
    });
    expect(title).not.toMatch(FORBIDDEN);
    expect(title).toBe("Chat \u2013 Mallory[31m Hacker Q");
  });
});
