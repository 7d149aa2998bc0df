import { readFileSync } from "node:fs";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "./harness/client";
import { settingsPath } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { stopAll } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, WAIT_MS, waitFor } from "./harness/wait";
import { X11 } from "./harness/x11";

// Two clients on one service: the realtime connection carries presence and messages between
// them, and comes back by itself after the service was away.
const ALICE = 1;
const BOB = 2;

const rowOf = (browser: WebdriverIO.Browser, name: string) =>
  browser.execute(
    (wanted: string) =>
      [...document.querySelectorAll("[data-buddy-row]")]
        .map((row) => row.textContent ?? "")
        .find((text) => text.includes(wanted)) ?? "",
    name,
  );

describe("the realtime connection of the real program", () => {
  let display: Display;
  let service: StandIn;
  let x11: X11;
  const clients: Client[] = [];

  const connected = (userId: number) =>
    waitFor(`user ${userId}'s realtime connection`, () =>
      service.control.sockets({ userId }).length === 1 ? true : undefined,
    );

  // Signed in, with the buddy list shown and the connection open.
  async function start(name: string, email: string, userId: number): Promise<Client> {
    const client = await startClient({ display, home: makeHome(`realtime-${name}`) });
    clients.push(client);
    await submitSignInForm(client.browser, email);
    await client.browser.$("[data-buddy-row]").waitForExist();
    await connected(userId);
    return client;
  }

  const mainWindowOf = (client: Client) =>
    waitFor("the main window", async () => {
      const found = await x11.windowsOf(client.pid, "Nuvik");
      return found.length === 1 ? found[0] : undefined;
    });

  beforeAll(async () => {
    service = await startStandIn();
    display = await startDisplay();
    x11 = new X11(display.name);
  });

  afterEach(async () => {
    for (const client of clients.splice(0)) await client.stop();
    if (!service.control.isListening()) await service.control.startListening();
    service.control.reset();
  });

  afterAll(async () => {
    await display?.stop();
    await service?.stop();
    await stopAll();
  });

  it("a buddy's status change reaches the other's list at once", async () => {
    const alice = await start("alice", "alice@example.com", ALICE);
    const bob = await start("bob", "bob@example.com", BOB);
    await waitFor("bob online in alice's list", async () =>
      (await rowOf(alice.browser, "Bob Brown")).includes("(Online)") ? true : undefined,
    );

    await bob.browser.$('select[aria-label="Status"]').selectByAttribute("value", "busy");
    const row = await waitFor("bob busy in alice's list", async () => {
      const text = await rowOf(alice.browser, "Bob Brown");
      return text.includes("(Busy)") ? text : undefined;
    });
    expect(row).toContain("Busy");
    const reports = service.control.frames({ userId: BOB, type: "PRESENCE_REPORT" });
    expect(JSON.parse(reports.at(-1)?.text ?? "null")).toEqual({
      type: "PRESENCE_REPORT",
      data: { state: "busy", note: "Busy", nowPlaying: "" },
    });
    // The first frames of bob's socket: the greeting, then the report.
    const first = service.control.frames({ userId: BOB, dir: "fromClient" }).slice(0, 2);
    expect(first.map((frame) => frame.type)).toEqual(["HELLO", "PRESENCE_REPORT"]);
    expect(JSON.parse(first[0]?.text ?? "null").data).toMatchObject({
      device: "desktop",
      client: "deskview-main",
    });
  });

  it("a message frame marks the buddy unread, shows the notice, writes settings.json and asks for attention", async () => {
    const alice = await start("alice", "alice@example.com", ALICE);
    const bob = await start("bob", "bob@example.com", BOB);
    const aliceWindow = await mainWindowOf(alice);
    const urgent = async () =>
      /urgency hint bit is set/.test(await x11.property(aliceWindow, "WM_HINTS"));
    expect(await urgent()).toBe(false);

    // The focus goes to another program's window: no window of alice's client has it.
    await x11.command("xdotool", ["windowactivate", "--sync", await mainWindowOf(bob)]);
    await waitFor("alice's window without the focus", async () =>
      (await alice.browser.execute(() => document.hasFocus())) ? undefined : true,
    );

    const { msgId } = service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "are you there?",
    });
    const toast = await waitFor(
      "the notice",
      async () => {
        const text = await alice.browser.execute(
          () => document.querySelector('[role="status"]')?.textContent ?? "",
        );
        return text.startsWith("New message from") ? text : undefined;
      },
      WAIT_MS,
      20,
    );
    expect(toast).toBe("New message from Bob Brown");
    await waitFor("the unread mark", async () =>
      (await alice.browser.$('[title="Unread message"]').isExisting()) ? true : undefined,
    );
    const unread = await waitFor("the unread count in settings.json", () => {
      const settings = JSON.parse(readFileSync(settingsPath(alice.home), "utf8")) as {
        profile: { unreadCounts: Record<string, number> };
      };
      return settings.profile.unreadCounts[String(BOB)];
    });
    expect(unread).toBe(1);
    expect(
      await waitFor("the urgency hint", async () => ((await urgent()) ? true : undefined)),
    ).toBe(true);
    await waitFor("the acknowledgement", () =>
      service.control.acks({ userId: ALICE }).some((ack) => ack.msgId === msgId) ? true : undefined,
    );
  });

  it("shows and acknowledges a message whose id and time the service sends as a number and a text", async () => {
    const alice = await start("alice", "alice@example.com", ALICE);
    const tsUnix = Math.floor(Date.now() / 1000);
    service.control.sendRaw({
      userId: ALICE,
      text: JSON.stringify({
        type: "MSG_RECV",
        data: { fromUserId: BOB, body: "numbered", msgId: 4711, tsUnix: String(tsUnix) },
      }),
    });
    const ack = await service.control.waitForFrame({
      userId: ALICE,
      type: "MSG_ACK",
      timeoutMs: WAIT_MS,
    });
    expect(ack.text).toBe('{"type":"MSG_ACK","data":{"msgId":"4711"}}');
    await waitFor("the unread mark", async () =>
      (await alice.browser.$('[title="Unread message"]').isExisting()) ? true : undefined,
    );
    const settings = JSON.parse(readFileSync(settingsPath(alice.home), "utf8")) as {
      profile: { cachedMessages: Record<string, { body: string; ts: number }[]> };
    };
    expect(settings.profile.cachedMessages[String(BOB)]).toMatchObject([
      { body: "numbered", ts: tsUnix * 1000 },
    ]);
  });

  // The realtime address refuses every upgrade while the service's requests are answered: the
  // drop and two failed attempts (an error and a close each) are five failures, and the service
  // is asked once whether it is there.
  describe("after five failures in a row", () => {
    async function failFiveTimes(name: string, me: { status: number; body: string }) {
      const alice = await start(name, "alice@example.com", ALICE);
      service.control.forceResponse({ path: "/ws", status: 503, body: "no sockets" });
      service.control.forceResponse({ path: "/me", method: "GET", ...me });
      service.control.closeSockets({ userId: ALICE, code: 1001, reason: "going away" });
      await waitFor("the check before the sign-out", () =>
        alice.output().includes("[WebSocket] 5 failures in a row, asking the service")
          ? true
          : undefined,
      );
      return alice;
    }

    it.each([
      ["a 403 of a suspended account", { status: 403, body: "account suspended" }],
      ["a 404", { status: 404, body: "user not found" }],
      ["a reply that cannot be read", { status: 200, body: "<html>maintenance</html>" }],
    ])("signs the user out when the service answers with %s", async (_name, me) => {
      const alice = await failFiveTimes(`signout-${me.status}`, me);
      await alice.browser.$("main[data-view=LoginScreen]").waitForExist();
      const lines = alice.output().split("\n");
      expect(lines.filter((line) => line.includes("Too many failures"))).toEqual([
        expect.stringContaining("[WebSocket] Too many failures (5), logging out..."),
      ]);
      expect(lines.some((line) => line.includes("consecutive failures: 6"))).toBe(false);
      expect(await alice.browser.execute(() => localStorage.getItem("im_token"))).toBeNull();
    });

    it("waits, signed in, while the service answers with a 5xx, and is back once it is", async () => {
      const alice = await failFiveTimes("outage-503", { status: 503, body: "maintenance" });
      const banner = alice.browser.$('main [role="alert"]');
      await banner.waitForExist();
      expect(await banner.getText()).toContain("Not connected to server");
      expect(alice.output()).not.toContain("Too many failures");
      expect(await alice.browser.$("[data-buddy-row]").isExisting()).toBe(true);
      service.control.clearOverrides();
      await connected(ALICE);
      await banner.waitForExist({ reverse: true });
      expect(await alice.browser.execute(() => localStorage.getItem("im_token"))).not.toBeNull();
    });
  });

  it("reconnects by itself when the service stops and starts again", async () => {
    const alice = await start("alice", "alice@example.com", ALICE);
    const hellos = () => service.control.frames({ userId: ALICE, type: "HELLO" }).length;
    expect(hellos()).toBe(1);

    await service.control.stopListening({ mode: "drop" });
    await waitFor("alice's socket to go", () =>
      service.control.sockets({ userId: ALICE }).length === 0 ? true : undefined,
    );
    await sleep(100);
    await service.control.startListening();

    await connected(ALICE);
    expect(hellos()).toBe(2);
    // Still signed in, and the new socket carries frames again.
    expect(await alice.browser.$("[data-buddy-row]").isExisting()).toBe(true);
    service.control.setPresence(BOB, { state: "away", note: "Lunch" });
    await waitFor("bob away in alice's list", async () =>
      (await rowOf(alice.browser, "Bob Brown")).includes("(Away)") ? true : undefined,
    );
  });
});
