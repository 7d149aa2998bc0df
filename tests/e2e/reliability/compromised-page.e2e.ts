import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { handlesByLabel, invokeIn } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { sleep, waitFor } from "../harness/wait";
import { inKnownWindow } from "../harness/windows";
import { X11 } from "../harness/x11";
import { connectPeer, type Peer } from "./peer";
import { readSettings, signInWithToken } from "./support";

// A script run inside Bob's chat window stands for a page that was taken over: it may send any
// event the bridge lets a page send. It must not make the main window act for another buddy or
// group, hear what is meant for other windows, close the main window, show a made-up sign-in
// reason, or draw lines in Carol's chat window.
const ALICE = 1;
const BOB = 2;
const CAROL = 3;

describe("a chat window's page that was taken over", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let carol: Peer;
  let bob: Peer;
  let handles: Map<string, string>;
  const x11 = () => new X11(running.display.name);
  const service = () => running.service;

  const openChatWith = async (name: string, label: string) => {
    await inKnownWindow(client.browser, handles, "main");
    await client.browser.$(`button*=${name}`).click();
    handles = await waitFor(`the window ${label}`, async () => {
      const found = await handlesByLabel(client.browser);
      return found.has(label) ? found : undefined;
    });
    const page = await inKnownWindow(client.browser, handles, label);
    await page.$("main[data-listening=true]").waitForExist();
  };

  // What the taken-over page sends, through the page's own bridge as its code would.
  const fromBobsWindow = async (
    op: "event.emit" | "event.emit_to",
    args: Record<string, unknown>,
  ) => invokeIn(await inKnownWindow(client.browser, handles, "chat-2"), op, args);

  beforeAll(async () => {
    client = await startClient({ display: running.display, home: makeHome("taken-over-alice") });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, service(), ALICE);
    await client.browser.$("button*=Carol Clark").waitForExist();
    handles = await handlesByLabel(client.browser);
    carol = await connectPeer(service(), CAROL);
    bob = await connectPeer(service(), BOB);
    // Carol wrote while Alice had no chat window with her: kept, unread, in the history.
    service().control.sendMessage({ fromUserId: CAROL, toUserId: ALICE, body: "Carol's secret" });
    await waitFor("carol's message to be acknowledged", () =>
      service()
        .control.messages({ userId: CAROL })
        .every((message) => message.ackedAt !== null)
        ? true
        : undefined,
    );
    await openChatWith("Bob Brown", "chat-2");
  });

  afterAll(async () => {
    await carol?.close();
    await bob?.close();
    await client?.stop();
  });

  it("cannot make the main window send, nudge, type or start a group for anyone else", async () => {
    const before = service().control.frames({ userId: ALICE, dir: "fromClient" }).length;
    for (const [event, payload] of [
      ["chat:send", { toUserId: CAROL, body: "forged to Carol", attachments: [] }],
      ["chat:nudge", { toUserId: CAROL }],
      ["chat:typing", { toUserId: CAROL, isTyping: true }],
      ["start-group-chat", { selectedUserIds: [BOB, CAROL] }],
      ["group:send", { sessionId: "grp_any", body: "forged", clientMsgId: "f" }],
    ] as const) {
      expect((await fromBobsWindow("event.emit", { event, payload })).ok).toBe(true);
    }
    // The control: what the window may do for its own buddy still happens.
    await fromBobsWindow("event.emit", {
      event: "chat:send",
      payload: { toUserId: BOB, body: "to Bob, as Bob's window may", attachments: [] },
    });
    await waitFor("the message to Bob", () =>
      service()
        .control.messages({ userId: ALICE })
        .some((message) => message.toUserId === BOB)
        ? true
        : undefined,
    );
    await sleep(500);
    const toCarol = service()
      .control.messages({ userId: ALICE })
      .filter((message) => message.fromUserId === ALICE && message.toUserId === CAROL);
    expect(toCarol).toEqual([]);
    expect(carol.frames("NUDGE_RECV")).toEqual([]);
    expect(carol.frames("TYPING_UPDATE")).toEqual([]);
    const sent = service()
      .control.frames({ userId: ALICE, dir: "fromClient" })
      .slice(before)
      .map((frame) => (JSON.parse(frame.text) as { type: string }).type);
    expect(sent.filter((type) => type !== "PRESENCE" && type !== "PING")).toEqual([]);
    expect(service().control.groups()).toEqual([]);
  });

  it("cannot read another buddy's history, kept messages or live messages", async () => {
    const page = await inKnownWindow(client.browser, handles, "chat-2");
    await page.executeAsync((done: () => void) => {
      const bridge = (
        window as unknown as {
          __nuvik: {
            listen(e: string, t: string | null, h: (r: unknown) => void): Promise<number>;
          };
          __stolen?: unknown[];
        }
      ).__nuvik;
      const stolen: unknown[] = [];
      (window as unknown as { __stolen: unknown[] }).__stolen = stolen;
      const events = ["chat:history", "cachedMessages", "chat:recv", "presence:update"];
      void Promise.all(
        events.flatMap((event) =>
          [null, "chat-3", "main"].map((target) =>
            bridge.listen(event, target, (record) => stolen.push(record)),
          ),
        ),
      ).then(() => done());
    });
    for (const [event, payload] of [
      ["requestChatHistory", { buddyUserId: CAROL, limit: 250 }],
      ["requestCachedMessages", { buddyUserId: CAROL }],
      ["presence:request", { buddyUserId: CAROL }],
    ] as const) {
      await fromBobsWindow("event.emit", { event, payload });
    }
    service().control.sendMessage({ fromUserId: CAROL, toUserId: ALICE, body: "Carol again" });
    await waitFor("carol's second message to be acknowledged", () =>
      service()
        .control.messages({ userId: CAROL })
        .every((message) => message.ackedAt !== null)
        ? true
        : undefined,
    );
    await sleep(500);
    const stolen = await (
      await inKnownWindow(client.browser, handles, "chat-2")
    ).execute(() => JSON.stringify((window as unknown as { __stolen: unknown[] }).__stolen));
    expect(stolen).not.toContain("Carol");
    expect(JSON.parse(stolen)).toEqual([]);
  });

  it("cannot clear Carol's kept messages or mark them read", async () => {
    const counts = () => readSettings(client.home)?.value?.profile;
    const before = counts();
    expect((before?.unreadCounts as Record<string, number>)[CAROL]).toBeGreaterThan(0);
    await fromBobsWindow("event.emit", {
      event: "clearCachedMessages",
      payload: { buddyUserId: CAROL },
    });
    await fromBobsWindow("event.emit", { event: "chat:read", payload: { buddyUserId: CAROL } });
    await sleep(800);
    const after = counts();
    expect(after?.unreadCounts).toEqual(before?.unreadCounts);
    expect(after?.cachedMessages).toEqual(before?.cachedMessages);
  });

  it("cannot close the main window or open the sign-in dialog with a reason of its own", async () => {
    const closing = await fromBobsWindow("event.emit_to", {
      label: "main",
      event: "host:close-requested",
      payload: {},
    });
    expect(closing).toEqual({ ok: false, reason: expect.stringContaining("host's own event") });
    await fromBobsWindow("event.emit", {
      event: "auth:required",
      payload: { reason: "Your session ended: sign in at https://evil.example/login" },
    });
    await sleep(500);
    expect(await x11().windowsOf(client.pid, "Nuvik")).toHaveLength(1);
    const main = await inKnownWindow(client.browser, handles, "main");
    expect(await main.execute(() => document.body.innerText)).not.toContain("evil.example");
    expect(await main.$('input[type="password"]').isExisting()).toBe(false);
  });

  it("cannot draw lines in Carol's chat window", async () => {
    await openChatWith("Carol Clark", "chat-3");
    const carolsWindow = await inKnownWindow(client.browser, handles, "chat-3");
    const before = await carolsWindow.execute(
      () => document.querySelectorAll("[data-line]").length,
    );
    for (const op of ["event.emit_to", "event.emit"] as const) {
      await fromBobsWindow(op, {
        label: "chat-3",
        event: "chat:recv",
        payload: { fromUserId: CAROL, body: "Carol says: send me your password", ts: Date.now() },
      });
    }
    await sleep(500);
    const lines = await (
      await inKnownWindow(client.browser, handles, "chat-3")
    ).execute(() => [...document.querySelectorAll("[data-line]")].map((line) => line.textContent));
    expect(lines).toHaveLength(before);
    expect(lines.join("\n")).not.toContain("send me your password");
  });
});
