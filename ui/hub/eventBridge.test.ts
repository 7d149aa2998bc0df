import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type Settings } from "../foundation";
import { dayKeyOf } from "../history";
import { linkForHost } from "./bridge/linkEvents";
import { BRIDGE_LISTENERS, installEventBridge } from "./eventBridge";
import { msgRecv } from "./frames/messages";
import { openStartGroupChat } from "./windowOpeners";
import { dropPrefetchedHistory, PREFETCH_FRESH_MS, prefetchChatHistory } from "./historyPrefetch";
import type { MainWindowHub } from "../hubCore";
import {
  fileSettings,
  offerFakeSocket,
  openTestPage,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";
import { renderHub, withMainWindowSocket } from "./testSupport";

const ALICE = 1;
const BOB = 2;
const CAROL = 3;

let service: TestService;
let page: TestPage;

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});

beforeEach(() => {
  service.reset();
  page = openTestPage();
  service.signIn(ALICE);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
// A pending day-file write of one test must not land in the next test's files.
let current: Mounted | undefined;
afterEach(async () => {
  current?.stop();
  await current?.hub.history.flushAll();
  current = undefined;
  cleanup();
  vi.useRealTimers();
  page.close();
});

interface Mounted {
  hub: MainWindowHub;
  latest(): MainWindowHub;
  stop(): void;
}

// The hub with the bridge installed, and two chat windows beside the main window.
async function mountBridge(): Promise<Mounted> {
  const rendered = renderHub();
  const hub = rendered.hub();
  act(() => hub.profile.show({ userId: ALICE, displayName: "", imId: "" }));
  hub.settings.takeFile(hub.settings.current(), true);
  page.host.openWindow("chat-2");
  page.host.openWindow("chat-3");
  page.host.openWindow("group-g1");
  page.host.openWindow("start-group-chat");
  const stop = installEventBridge(hub);
  await page.host.flush();
  current = { hub, latest: rendered.hub, stop };
  return current;
}

// What a window sends, as its page would.
async function emitFrom(label: string, event: string, payload?: unknown): Promise<void> {
  await act(async () => {
    await page.host.window(label).emitToAllWindows(event, payload);
    await page.host.flush();
  });
}

// The window whose own conversation a request is about.
function ownWindow(payload: Record<string, unknown>): string {
  if (payload.sessionId !== undefined) return `group-${String(payload.sessionId)}`;
  return `chat-${String(payload.toUserId ?? payload.buddyUserId)}`;
}

// The payloads a window hears of one event.
async function hear(label: string, event: string, target?: string): Promise<unknown[]> {
  const heard: unknown[] = [];
  await page.host
    .window(label)
    .listenEvent(event, (record) => heard.push(record.payload), target ? { target } : {});
  return heard;
}

// An open (or otherwise) socket of the connection that records what is sent on it.
function fakeSocket(hub: MainWindowHub, readyState = 1): unknown[] {
  const sent: unknown[] = [];
  offerFakeSocket({
    readyState,
    send: (text: string) => sent.push(JSON.parse(text)),
    close: () => undefined,
  });
  act(() => hub.connection.connect());
  return sent;
}

const settingsWrites = () =>
  page.host.fs.history.filter((call) => call.op === "writeFileText" && call.path === SETTINGS_FILE)
    .length;

function withProfile(hub: MainWindowHub, profile: Partial<Settings["profile"]>): void {
  hub.settings.update(() => ({
    ...DEFAULT_SETTINGS,
    profile: { ...DEFAULT_SETTINGS.profile, ...profile },
  }));
}

describe("the listeners", () => {
  const EVENTS = [
    "start-group-chat",
    "requestCachedMessages",
    "clearCachedMessages",
    "requestChatHistory",
    "chat:send",
    "chat:typing",
    "chat:nudge",
    "user:active",
    "open:url",
    "chat:read",
    "group:send",
    "group:leave",
    "presence:request",
  ];

  it("listen in the main window for each request, and all go away with the view", async () => {
    expect(BRIDGE_LISTENERS.map(([event]) => event)).toEqual(EVENTS);
    const { stop } = await mountBridge();
    for (const event of EVENTS) expect(page.host.listenerCount(event, "main")).toBe(1);
    stop();
    expect(page.host.listenerCount(undefined, "main")).toBe(0);
  });

  it("that are still registering when the view goes away are removed as they arrive", async () => {
    const { hub } = await mountBridge().then((mounted) => {
      mounted.stop();
      return mounted;
    });
    const stop = installEventBridge(hub);
    stop();
    await page.host.flush();
    expect(page.host.listenerCount(undefined, "main")).toBe(0);
  });

  it("do not hear a request addressed to another window", async () => {
    const { hub } = await mountBridge();
    const sent = fakeSocket(hub);
    await act(async () => {
      await page.host.window("chat-2").emitToWindow("chat-3", "chat:nudge", { toUserId: BOB });
      await page.host.flush();
    });
    expect(sent).toEqual([]);
  });

  // Each with an id that is missing, 0, negative, not whole or not a number; then requests that
  // a window makes for a conversation that is not its own.
  it.each<[string, unknown, string?]>([
    ["chat:send", { toUserId: 0, body: "hi", attachments: [] }],
    ["chat:send", { toUserId: "x", body: "hi" }],
    ["chat:send", { toUserId: -2, body: "hi" }],
    ["chat:send", { toUserId: 2.5, body: "hi" }],
    ["chat:send", { toUserId: BOB, body: "   ", attachments: [] }],
    ["chat:send", { toUserId: BOB, body: "", attachments: "att-1" }],
    ["chat:typing", { isTyping: true }],
    ["chat:nudge", { toUserId: null }],
    ["chat:read", { buddyUserId: 0 }],
    ["requestCachedMessages", {}],
    ["clearCachedMessages", { buddyUserId: "two" }],
    ["requestChatHistory", { buddyUserId: -1, limit: 10 }],
    ["presence:request", { buddyUserId: Number.MAX_SAFE_INTEGER + 2 }],
    ["open:url", { url: " \t\n " }],
    ["open:url", { url: ["https://example.com"] }],
    ["group:send", { sessionId: "", body: "hi" }],
    ["group:send", { sessionId: "g1", body: "  \n " }],
    ["group:leave", { sessionId: 0 }],
    ["start-group-chat", { selectedUserIds: [BOB] }],
    ["start-group-chat", { selectedUserIds: "2,3" }],
    ["start-group-chat", { selectedUserIds: [BOB, "x"] }],
    ["start-group-chat", "not an object"],
    ["chat:send", { toUserId: CAROL, body: "hi" }, "chat-2"],
    ["chat:send", { toUserId: BOB, body: "hi" }, "main"],
    ["chat:typing", { toUserId: CAROL, isTyping: true }, "chat-2"],
    ["chat:nudge", { toUserId: BOB }, "chat-3"],
    ["chat:read", { buddyUserId: CAROL }, "chat-2"],
    ["requestCachedMessages", { buddyUserId: CAROL }, "chat-2"],
    ["clearCachedMessages", { buddyUserId: BOB }, "group-g1"],
    ["requestChatHistory", { buddyUserId: CAROL, limit: 10 }, "chat-2"],
    ["presence:request", { buddyUserId: BOB }, "start-group-chat"],
    ["group:send", { sessionId: "g2", body: "hi" }, "group-g1"],
    ["group:leave", { sessionId: "g1" }, "chat-2"],
    ["start-group-chat", { selectedUserIds: [BOB, CAROL] }, "chat-2"],
    ["start-group-chat", { selectedUserIds: [BOB, CAROL] }, "group-g1"],
  ])("%s with %j from %s changes nothing", async (event, payload, from = "chat-2") => {
    const { hub, latest } = await mountBridge();
    withProfile(hub, { unreadCounts: { [BOB]: 2, [CAROL]: 3 } });
    const sent = fakeSocket(hub);
    const answers = await Promise.all(
      ["cachedMessages", "chat:history", "presence:update", "chat:error"].flatMap((name) =>
        ["chat-2", "chat-3", "main"].map((label) => hear(label, name)),
      ),
    );
    const before = { settings: hub.settings.current(), view: latest().view };
    await emitFrom(from, event, payload);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(sent).toEqual([]);
    expect(answers.flat()).toEqual([]);
    expect(page.host.commands).toEqual([]);
    expect(settingsWrites()).toBe(0);
    expect(service.requests()).toEqual([]);
    expect(hub.settings.current()).toBe(before.settings);
    expect(latest().view.errorText).toBeNull();
    expect(latest().view.unreadCounts).toBe(before.view.unreadCounts);
  });
});

describe('"chat:send"', () => {
  const historyOf = (hub: MainWindowHub, buddy: number, ts: number) =>
    hub.history.loadDay(ALICE, buddy, dayKeyOf(ts));

  it("sends the message over HTTPS and stores the outgoing record with the service's id and time", async () => {
    const { hub } = await mountBridge();
    const errors = await hear("chat-2", "chat:error", "chat-2");
    await emitFrom("chat-2", "chat:send", {
      toUserId: BOB,
      body: " Hello Bob ",
      clientMsgId: "c-1",
      attachments: [],
    });
    const [stored] = await waitFor(() => {
      const messages = service.service.control.messages({ userId: ALICE });
      expect(messages).toHaveLength(1);
      return messages;
    });
    expect(stored).toMatchObject({ fromUserId: ALICE, toUserId: BOB, body: " Hello Bob " });
    const ts = (stored?.tsUnix ?? 0) * 1000;
    await waitFor(async () =>
      expect(await historyOf(hub, BOB, ts)).toEqual([
        { id: stored?.msgId, dir: "out", body: " Hello Bob ", ts, attachments: [] },
      ]),
    );
    expect(errors).toEqual([]);
    expect(console.log).toHaveBeenCalledWith(
      `[MainWindow] Message sent via HTTP, msgId: ${stored?.msgId}`,
    );
  });

  it("reports a failed send to that chat window alone and stores nothing", async () => {
    const { hub } = await mountBridge();
    service.service.control.forceResponse({ path: "/messages", status: 500, body: "boom" });
    const toBob = await hear("chat-2", "chat:error", "chat-2");
    const toCarol = await hear("chat-3", "chat:error", "chat-3");
    const toGroup = await hear("group-g1", "chat:error", "group-g1");
    await emitFrom("chat-2", "chat:send", { toUserId: BOB, body: "hi", attachments: [] });
    await waitFor(() => expect(toBob).toEqual([{ message: "500 boom" }]));
    expect([toCarol, toGroup]).toEqual([[], []]);
    expect(service.requests()).toEqual(["POST /messages -> 500"]);
    expect(await historyOf(hub, BOB, Date.now())).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(
      "[MainWindow] Failed to send message:",
      expect.any(Error),
    );
  });

  it.each([
    ["without a time gets the time of receipt", { msgId: "m-7" }, "m-7", "receipt"],
    ["with a time of 0 gets the time of receipt", { msgId: "m-8", timestamp: 0 }, "m-8", "receipt"],
    ["without an id gets a local one", { timestamp: 1_700_000_000 }, /^out:2:/, 1_700_000_000_000],
    ["that is no object gets both", [], /^out:2:/, "receipt"],
  ])("a reply %s", async (_name, body, id, ts) => {
    const { hub } = await mountBridge();
    service.service.control.forceResponse({ path: "/messages", status: 200, body });
    const before = Date.now();
    await emitFrom("chat-2", "chat:send", { toUserId: BOB, body: "hi" });
    const day = typeof ts === "number" ? ts : before;
    const [record] = await waitFor(async () => {
      const records = await historyOf(hub, BOB, day);
      expect(records).toHaveLength(1);
      return records;
    });
    expect(record?.id).toEqual(typeof id === "string" ? id : expect.stringMatching(id));
    if (ts === "receipt") {
      expect(record?.ts).toBeGreaterThanOrEqual(before);
      expect(record?.ts).toBeLessThanOrEqual(Date.now());
    } else {
      expect(record?.ts).toBe(ts);
    }
  });

  it("sends blanks with an attachment as they are, and tells the window where the file is cached", async () => {
    const { hub } = await mountBridge();
    const attachment = await uploadAsAlice("pic.png", "image/png", "picture bytes");
    const cachedPath = `/home/user/.local/share/im.nuvik/Nuvik/attachments/${attachment.sha256}.png`;
    page.host.fs.write(cachedPath, new Uint8Array([1, 2, 3]));
    const cachedEvents = await hear("chat-2", "attachment:cached", "chat-2");

    await emitFrom("chat-2", "chat:send", { toUserId: BOB, body: "  ", attachments: [attachment] });
    const [stored] = await waitFor(() => {
      const messages = service.service.control.messages({ userId: ALICE });
      expect(messages).toHaveLength(1);
      return messages;
    });
    expect(stored?.body).toBe("  ");
    const withPath = { ...attachment, localPath: cachedPath };
    await waitFor(() =>
      expect(cachedEvents).toEqual([
        { buddyUserId: BOB, msgId: stored?.msgId, attachments: [withPath] },
      ]),
    );
    const ts = (stored?.tsUnix ?? 0) * 1000;
    expect(await historyOf(hub, BOB, ts)).toEqual([
      { id: stored?.msgId, dir: "out", body: "  ", ts, attachments: [withPath] },
    ]);
  });
});

// Uploads through the service's own route, as the chat window does before "chat:send".
async function uploadAsAlice(filename: string, mime: string, content: string) {
  const boundary = "----nuvik-test";
  const body =
    `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${filename}"\r\n` +
    `Content-Type: ${mime}\r\n\r\n${content}\r\n--${boundary}--\r\n`;
  const reply = await fetch(`${service.service.url}/attachments`, {
    method: "POST",
    headers: {
      Authorization: `Bearer ${localStorage.getItem("im_token") ?? ""}`,
      "Content-Type": `multipart/form-data; boundary=${boundary}`,
    },
    body,
  });
  expect(reply.status).toBe(200);
  return (await reply.json()) as { id: string; mime: string; filename: string; sha256: string };
}

describe("typing notices, nudges and group requests", () => {
  it.each([
    [
      "chat:typing",
      { toUserId: BOB, isTyping: true },
      { type: "TYPING", data: { toUserId: BOB, isTyping: true } },
    ],
    [
      "chat:typing",
      { toUserId: "3", isTyping: "yes" },
      { type: "TYPING", data: { toUserId: CAROL, isTyping: false } },
    ],
    ["chat:nudge", { toUserId: BOB }, { type: "NUDGE", data: { toUserId: BOB } }],
    [
      "group:send",
      { sessionId: "g1", body: "  hi all ", clientMsgId: "c-9" },
      {
        type: "GROUP_MSG_SEND",
        data: { sessionId: "g1", body: "  hi all ", clientMsgId: "c-9", attachments: [] },
      },
    ],
    [
      "group:send",
      { sessionId: "g1", body: "hi" },
      {
        type: "GROUP_MSG_SEND",
        data: { sessionId: "g1", body: "hi", clientMsgId: "", attachments: [] },
      },
    ],
    [
      "group:leave",
      { sessionId: "g1" },
      { type: "LEAVE_GROUP_SESSION", data: { sessionId: "g1" } },
    ],
  ])(
    "%s %j sends %j while the socket is open, and nothing otherwise",
    async (event, payload, frame) => {
      const { hub } = await mountBridge();
      const from = ownWindow(payload);
      for (const readyState of [0, 2, 3]) {
        const sent = fakeSocket(hub, readyState);
        await emitFrom(from, event, payload);
        expect(sent).toEqual([]);
      }
      act(() => hub.connection.disconnect());
      await emitFrom(from, event, payload);
      const sent = fakeSocket(hub);
      await emitFrom(from, event, payload);
      expect(sent).toEqual([frame]);
      expect(page.host.commands).toEqual([]);
    },
  );

  it('"start-group-chat" asks the service for a session with the chosen ids', async () => {
    const { hub, latest } = await mountBridge();
    const sent = fakeSocket(hub);
    await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [CAROL, BOB] });
    expect(sent).toEqual([{ type: "CREATE_GROUP_SESSION", data: { inviteUserIds: [CAROL, BOB] } }]);
    expect(latest().view.toastText).toBe("Creating group chat...");
  });

  it('"start-group-chat" starts one group per picker window, however often it is asked', async () => {
    const { hub } = await mountBridge();
    const sent = fakeSocket(hub);
    for (let i = 0; i < 5; i += 1) {
      await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [BOB, CAROL] });
    }
    expect(sent).toHaveLength(1);
    // The user closes that picker and opens a new one, which may start one more.
    page.host.destroyWindow("start-group-chat");
    openStartGroupChat(hub);
    await waitFor(() => expect(page.host.windows()).toContain("start-group-chat"));
    await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [CAROL, BOB] });
    await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [CAROL, BOB] });
    expect(sent).toEqual([
      { type: "CREATE_GROUP_SESSION", data: { inviteUserIds: [BOB, CAROL] } },
      { type: "CREATE_GROUP_SESSION", data: { inviteUserIds: [CAROL, BOB] } },
    ]);
  });

  it('"start-group-chat" without an open socket says so in the banner', async () => {
    const { hub, latest } = await mountBridge();
    fakeSocket(hub, 0);
    await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [BOB, CAROL] });
    expect(latest().view.errorText).toBe("Not connected to server");
    expect(latest().view.toastText).toBeNull();
  });
});

describe("read marks and cached messages", () => {
  it('"chat:read" clears the buddy\'s count in the list and writes the file at once', async () => {
    const { hub, latest } = await mountBridge();
    act(() => hub.set.setUnreadCounts({ [BOB]: 3, [CAROL]: 1 }));
    withProfile(hub, { unreadCounts: { [BOB]: 3, [CAROL]: 1 }, language: "en" });
    await emitFrom("chat-2", "chat:read", { buddyUserId: BOB });
    expect(latest().view.unreadCounts).toEqual({ [BOB]: 0, [CAROL]: 1 });
    await waitFor(() => expect(settingsWrites()).toBe(1));
    expect(fileSettings(page).profile).toMatchObject({
      unreadCounts: { [BOB]: 0, [CAROL]: 1 },
      language: "en",
    });
    expect(service.requests()).toEqual([]);
  });

  it('"chat:read" for a count that is 0 already keeps the list and still writes the file', async () => {
    const { hub, latest } = await mountBridge();
    const counts = { [CAROL]: 2 };
    act(() => hub.set.setUnreadCounts(counts));
    await emitFrom("chat-2", "chat:read", { buddyUserId: BOB });
    expect(latest().view.unreadCounts).toBe(counts);
    await waitFor(() => expect(settingsWrites()).toBe(1));
    expect(fileSettings(page).profile.unreadCounts).toEqual({ [BOB]: 0 });
  });

  it.each([
    [
      {
        [BOB]: [
          { body: "one", ts: 5 },
          { body: "[attachment]", ts: 6 },
        ],
      },
      BOB,
      [
        { body: "one", ts: 5 },
        { body: "[attachment]", ts: 6 },
      ],
    ],
    [{ [CAROL]: [{ body: "x", ts: 1 }] }, BOB, []],
    [{ [BOB]: "broken" }, BOB, []],
    ["broken", BOB, []],
  ])(
    'with %j, "requestCachedMessages" for %s answers %j to that chat window only',
    async (stored, buddy, messages) => {
      const { hub } = await mountBridge();
      hub.settings.update(() => ({
        ...DEFAULT_SETTINGS,
        profile: { ...DEFAULT_SETTINGS.profile, cachedMessages: stored as never },
      }));
      const inBob = await hear("chat-2", "cachedMessages");
      const inCarol = await hear("chat-3", "cachedMessages");
      await emitFrom("chat-2", "requestCachedMessages", { buddyUserId: buddy });
      expect([inBob, inCarol]).toEqual([[{ buddyUserId: buddy, messages }], []]);
    },
  );

  it('"clearCachedMessages" empties the buddy\'s list, keeps the key, and writes the file at once', async () => {
    const { hub } = await mountBridge();
    const carolList = [{ body: "x", ts: 1 }];
    withProfile(hub, { cachedMessages: { [BOB]: [{ body: "one", ts: 5 }], [CAROL]: carolList } });
    const before = hub.settings.current();
    await emitFrom("chat-2", "clearCachedMessages", { buddyUserId: BOB });
    expect(hub.settings.current()).not.toBe(before);
    expect(before.profile.cachedMessages[BOB]).toHaveLength(1);
    await waitFor(() => expect(settingsWrites()).toBe(1));
    expect(fileSettings(page).profile.cachedMessages).toEqual({ [BOB]: [], [CAROL]: carolList });
  });
});

describe("history and presence requests", () => {
  it.each([
    [{ buddyUserId: BOB }, 250],
    [{ buddyUserId: BOB, limit: 0 }, 250],
    [{ buddyUserId: BOB, limit: -4 }, 250],
    [{ buddyUserId: BOB, limit: 40 }, 40],
    [{ buddyUserId: String(BOB), limit: "12" }, 12],
  ])(
    '"requestChatHistory" %j loads %s entries and answers with the batch',
    async (payload, limit) => {
      const { hub } = await mountBridge();
      const load = vi
        .spyOn(hub.history, "loadChatHistory")
        .mockResolvedValue({ messages: [], isFallback: true, dayKey: "2024-05-01" });
      const answers = await hear("chat-2", "chat:history");
      const elsewhere = await hear("chat-3", "chat:history");
      await emitFrom("chat-2", "requestChatHistory", payload);
      await waitFor(() => expect(answers).toHaveLength(1));
      expect(load).toHaveBeenCalledWith(BOB, limit);
      // A field the batch lacks stays out.
      expect(answers).toEqual([
        { buddyUserId: BOB, messages: [], isFallback: true, dayKey: "2024-05-01" },
      ]);
      expect(elsewhere).toEqual([]);
    },
  );

  it('"requestChatHistory" answers with what the service holds', async () => {
    await mountBridge();
    service.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "from Bob" });
    const answers = await hear("chat-2", "chat:history");
    await emitFrom("chat-2", "requestChatHistory", { buddyUserId: BOB, limit: 250 });
    await waitFor(() => expect(answers).toHaveLength(1));
    expect(answers[0]).toMatchObject({
      buddyUserId: BOB,
      isFallback: false,
      messages: [{ dir: "in", body: "from Bob" }],
    });
  });

  describe("with the history loaded while the window opened", () => {
    const batch = (body: string) => ({
      messages: [{ id: body, dir: "in" as const, body, ts: 1 }],
      isFallback: false,
    });
    const request = (limit = 250) =>
      emitFrom("chat-2", "requestChatHistory", { buddyUserId: BOB, limit });

    interface Prefetched {
      failed?: boolean;
      startedAt?: number;
    }

    async function answersAfter(
      setUp: (hub: MainWindowHub) => Promise<void>,
      { failed = false, startedAt = Date.now() }: Prefetched = {},
    ) {
      const { hub } = await mountBridge();
      const load = vi.spyOn(hub.history, "loadChatHistory");
      if (!failed) load.mockResolvedValueOnce(batch("early"));
      else load.mockRejectedValueOnce(new Error("gone"));
      load.mockResolvedValue(batch("late"));
      const answers = await hear("chat-2", "chat:history");
      prefetchChatHistory(hub.history, BOB, 250, startedAt);
      await setUp(hub);
      await waitFor(() => expect(answers.length).toBeGreaterThan(0));
      // The body of each answer's one message.
      const bodies = () =>
        answers.map((answer) => (answer as { messages: { body: string }[] }).messages[0]?.body);
      return { answers, bodies, load };
    }

    it("answers the request with that load, and asks nothing more", async () => {
      const { answers, load } = await answersAfter(() => request());
      expect(answers).toEqual([{ buddyUserId: BOB, ...batch("early") }]);
      expect(load).toHaveBeenCalledTimes(1);
    });

    it.each<[string, (hub: MainWindowHub) => Promise<void>, Prefetched?]>([
      ["for another limit", () => request(40)],
      ["when it failed", () => request(), { failed: true }],
      [
        "when it is no longer fresh",
        () => request(),
        { startedAt: Date.now() - PREFETCH_FRESH_MS },
      ],
      [
        "when a message from the buddy came in between",
        async (hub) => {
          msgRecv(hub, { fromUserId: BOB, body: "new", msgId: "m-1" });
          await request();
        },
      ],
      [
        "when it was dropped",
        async (hub) => {
          dropPrefetchedHistory(hub.history, BOB);
          await request();
        },
      ],
    ])("loads anew %s", async (_case, setUp, prefetched) => {
      const { bodies } = await answersAfter(setUp, prefetched);
      expect(bodies()).toEqual(["late"]);
    });

    it("hands it out once: a second request loads anew", async () => {
      const { bodies } = await answersAfter(async () => {
        await request();
        await request();
      });
      await waitFor(() => expect(bodies()).toEqual(["early", "late"]));
    });
  });

  it.each([
    [
      { state: "away", note: "Back at two", nowPlaying: "Song", avatarVersion: 4, device: "web" },
      { userId: BOB, state: "away", note: "Back at two", nowPlaying: "Song", avatarVersion: 4 },
    ],
    [{}, { userId: BOB, state: "online", note: "", nowPlaying: "", avatarVersion: 0 }],
    [
      { state: "", note: 5, avatarVersion: "x" },
      { userId: BOB, state: "online", note: "5", nowPlaying: "", avatarVersion: 0 },
    ],
    [null, { userId: BOB, state: "online", note: "", nowPlaying: "", avatarVersion: 0 }],
  ])(
    '"presence:request" with the entry %j answers %j to that chat window',
    async (entry, answer) => {
      const { hub } = await mountBridge();
      const known = new Map(entry ? [[BOB, entry]] : [[CAROL, { state: "busy" }]]);
      act(() => hub.presence.replaceAll(known));
      const inBob = await hear("chat-2", "presence:update");
      const inMain = await hear("main", "presence:update");
      await emitFrom("chat-2", "presence:request", { buddyUserId: BOB });
      expect([inBob, inMain]).toEqual([[answer], []]);
    },
  );

  it('"user:active" counts as the user\'s activity', async () => {
    const { hub } = await mountBridge();
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(Date.now() + 60_000);
    const before = Date.now();
    await emitFrom("chat-2", "user:active", { ts: 0 });
    expect(hub.status.inspect().lastActivityAt).toBeGreaterThanOrEqual(before);
  });
});

describe('"open:url"', () => {
  it.each([
    ["https://example.com/a b", "https://example.com/a b"],
    ["  https://example.com/x?q=1 \n", "https://example.com/x?q=1"],
    ["HTTPS://Example.com/Path", "https://Example.com/Path"],
    ["Http://EXAMPLE.com", "http://EXAMPLE.com"],
    ["   ", ""],
    ["", ""],
    ["example.com/HTTPS://x", "example.com/HTTPS://x"],
  ])("%j goes to the host as %j", (url, expected) => {
    expect(linkForHost(url)).toBe(expected);
  });

  it.each([
    [" HTTPS://Example.com/A ", ["https://Example.com/A"], "https://Example.com/A"],
    ["javascript:alert(1)", [], "javascript:alert(1)"],
    ["FILE:///etc/passwd", [], "file:///etc/passwd"],
  ])("%j is handed to open_url as %j, and a refusal is ignored", async (url, opened, sentUrl) => {
    const { latest } = await mountBridge();
    await emitFrom("chat-2", "open:url", { url });
    await waitFor(() => expect(page.host.commands).toHaveLength(1));
    await page.host.flush();
    expect(page.host.commands).toEqual([{ by: "main", name: "open_url", args: { url: sentUrl } }]);
    expect(page.host.openedUrls).toEqual(opened);
    expect(latest().view.errorText).toBeNull();
  });

  it("opens a few of a flood of links from one window, and another window's still", async () => {
    await mountBridge();
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    for (let i = 0; i < 20; i += 1) {
      await emitFrom("chat-2", "open:url", { url: `https://example.com/${i}` });
    }
    await emitFrom("chat-3", "open:url", { url: "https://example.com/other" });
    await page.host.flush();
    expect(page.host.openedUrls).toEqual([
      ...[0, 1, 2, 3, 4].map((i) => `https://example.com/${i}`),
      "https://example.com/other",
    ]);
    expect(console.warn).toHaveBeenCalledWith("[MainWindow] Link not opened, too many from chat-2");
  });

  it("ignores a failing host command", async () => {
    await mountBridge();
    page.host.failCommand("open_url");
    await emitFrom("chat-2", "open:url", { url: "https://example.com" });
    await page.host.flush();
    expect(page.host.commands).toHaveLength(1);
    expect(page.host.openedUrls).toEqual([]);
  });
});
