import { act, cleanup } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import {
  DEFAULT_SETTINGS,
  isolate,
  NEW_MESSAGE_SOUND_URL,
  NUDGE_SOUND_URL,
  type Settings,
} from "../../foundation";
import { dayKeyOf } from "../../history";
import type { Buddy } from "../../service";
import { type MainWindowHub, noteCreateRequested, noteJoinSent } from "../../hubCore";
import {
  animationFrame,
  fileSettings,
  installSoundRecorder,
  openTestPage,
  realPause,
  type RecordedSocket,
  recordSockets,
  sentTypes,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
  until,
} from "../../testing";
import { mountHub, withMainWindowSocket } from "../testSupport";
import { teardown } from "../teardown";
import type * as OpenersExports from "../windowOpeners";
import { openGroupChatWindow, requestAttention } from "../windowOpeners";
import { dispatchFrame } from "./dispatch";
import { asObject } from "../../contract";

vi.mock("../windowOpeners", async (importOriginal) => ({
  ...(await importOriginal<typeof OpenersExports>()),
  requestAttention: vi.fn(),
  openGroupChatWindow: vi.fn(),
}));

const ALICE = 1;
const BOB = 2;
const ATTACHMENTS_DIR = SETTINGS_FILE.replace(/settings\.json$/, "attachments");

let service: TestService;
let page: TestPage;
let sockets: RecordedSocket[];
let warnings: string[];
let heard: { window: string; event: string; payload: unknown }[];

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});

beforeEach(() => {
  service.reset();
  page = openTestPage();
  sockets = recordSockets(service.service.wsUrl);
  warnings = [];
  heard = [];
  vi.mocked(requestAttention).mockClear();
  vi.mocked(openGroupChatWindow).mockClear();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation((...args: unknown[]) => {
    warnings.push(args.map(String).join(" "));
  });
});

afterEach(() => {
  cleanup();
  page.close();
});

const EVENTS = [
  "chat:recv",
  "presence:update",
  "attachment:cached",
  "typing:update",
  "nudge:recv",
  "group:message",
  "group:participant-joined",
  "group:participant-left",
];

// Windows that listen for the forwards with their own label as target, as the real ones do.
async function openWindows(...labels: string[]) {
  for (const label of labels) {
    page.host.openWindow(label);
    for (const event of EVENTS) {
      await page.host
        .window(label)
        .listenEvent(
          event,
          (record) => heard.push({ window: label, event, payload: record.payload }),
          { target: label },
        );
    }
  }
}

async function connectedHub(buddies: Partial<Buddy>[] = []) {
  const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true, buddies });
  act(() => hub().connection.connect());
  await until(() => sentTypes(sockets[0]).includes("PRESENCE_REPORT"));
  await service.service.control.waitForFrame({ userId: ALICE, type: "PRESENCE_REPORT" });
  return hub;
}

const frame = (type: string, data: unknown) => JSON.stringify({ type, data });
const deliver = (hub: () => MainWindowHub, text: string) =>
  act(async () => {
    dispatchFrame(hub(), text);
    await page.host.flush();
    await animationFrame();
  });
const sendRaw = (text: string) => service.service.control.sendRaw({ userId: ALICE, text });

describe("MSG_RECV", () => {
  it("without msgId stores the history id in:<sender>:<ts> and sends no MSG_ACK", async () => {
    await openWindows("chat-2");
    const hub = await connectedHub([{ userId: BOB, displayName: "Bob Brown" }]);
    const tsUnix = 1_700_000_000;
    sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: "no id", tsUnix }));
    sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: "with id", msgId: "m-2", tsUnix }));
    await service.service.control.waitForFrame({ userId: ALICE, type: "MSG_ACK" });
    await until(() => heard.length === 2);

    const acks = service.service.control.frames({ userId: ALICE, type: "MSG_ACK" });
    expect(acks.map((entry) => entry.text)).toEqual(['{"type":"MSG_ACK","data":{"msgId":"m-2"}}']);
    const ts = tsUnix * 1000;
    expect(heard[0]).toEqual({
      window: "chat-2",
      event: "chat:recv",
      payload: { fromUserId: BOB, body: "no id", ts, msgId: "", attachments: [] },
    });
    const history = hub().history;
    await history.flushAll();
    const day = await history.loadDay(ALICE, BOB, dayKeyOf(ts));
    expect(day.map((record) => [record.id, record.dir, record.body, record.ts])).toEqual([
      [`in:${BOB}:${ts}`, "in", "no id", ts],
      ["m-2", "in", "with id", ts],
    ]);
    await until(() => hub().view.toastText === `New message from ${isolate("Bob Brown")}`);
    expect(requestAttention).toHaveBeenCalledTimes(2);
  });

  it("acknowledges a message only once its day file is written, also when the write fails", async () => {
    await connectedHub([{ userId: BOB, displayName: "Bob Brown" }]);
    const isDayFile = (call: { path: string }) => /\d{4}-\d{2}-\d{2}\.json$/.test(call.path);
    const acks = () => service.service.control.acks({ userId: ALICE }).length;
    for (const outcome of [undefined, new Error("disk full")]) {
      const before = acks();
      const held = page.host.fs.holdNext("writeFileText", isDayFile);
      service.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hello" });
      await held.reached;
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(acks()).toBe(before);
      held.release(outcome);
      await until(() => acks() === before + 1);
    }
  });

  it("leaves a message unacknowledged when the host ends before its day file is written", async () => {
    await connectedHub([{ userId: BOB, displayName: "Bob Brown" }]);
    const isDayFile = (call: { path: string }) => /\d{4}-\d{2}-\d{2}\.json$/.test(call.path);
    const held = page.host.fs.holdNext("writeFileText", isDayFile);
    const { msgId } = service.service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "hello",
    });
    await held.reached;
    page.host.end();
    held.release();
    await page.host.flush();
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(service.service.control.acks({ userId: ALICE })).toEqual([]);
    expect(
      service.service.control.messages({ userId: ALICE }).find((m) => m.msgId === msgId),
    ).toMatchObject({ ackedAt: null });
  });

  it("without tsUnix, or with 0, takes the time of receipt", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    for (const tsUnix of [undefined, 0]) {
      const before = Date.now();
      await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "now", tsUnix }));
      const ts = hub().settings.current().profile.cachedMessages[BOB]?.at(-1)?.ts ?? 0;
      expect(ts).toBeGreaterThanOrEqual(before);
      expect(ts).toBeLessThanOrEqual(Date.now());
    }
  });

  it("ten messages raise the unread count by 10 in the view and in settings.json", async () => {
    const hub = await connectedHub();
    act(() => hub().set.setUnreadCounts({ [BOB]: 2, 3: 1 }));
    for (let i = 0; i < 10; i += 1) {
      service.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: `m${i}` });
    }
    await until(() => service.service.control.acks({ userId: ALICE }).length === 10);
    await until(() => fileSettings(page)?.profile.cachedMessages[BOB]?.length === 10);
    await until(() => expect(hub().view.unreadCounts).toEqual({ [BOB]: 12, 3: 1 }));
    const saved = fileSettings(page).profile;
    expect(saved.unreadCounts).toEqual({ [BOB]: 10 });
    expect(saved.cachedMessages[BOB]?.map((message) => message.body)).toEqual(
      Array.from({ length: 10 }, (_, i) => `m${i}`),
    );
    await until(() => hub().view.toastText === `New message from ${isolate("Buddy")}`);
  });

  it('with an empty body and one attachment caches it, stores "[attachment]" and tells the chat window', async () => {
    await openWindows("chat-2");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    const sha = "ab".repeat(32);
    page.host.fs.write(`${ATTACHMENTS_DIR}/${sha}.png`, new Uint8Array([1, 2, 3]));
    const attachment = { id: "att-1", mime: "image/png", filename: "a.png", sha256: sha };
    await deliver(
      hub,
      frame("MSG_RECV", { fromUserId: BOB, body: "", msgId: "m-9", attachments: [attachment] }),
    );
    await until(() => heard.some((entry) => entry.event === "attachment:cached"));
    expect(hub().settings.current().profile.cachedMessages[BOB]?.[0]?.body).toBe("[attachment]");
    expect(heard.find((entry) => entry.event === "attachment:cached")?.payload).toEqual({
      buddyUserId: BOB,
      msgId: "m-9",
      attachments: [{ ...attachment, localPath: `${ATTACHMENTS_DIR}/${sha}.png` }],
    });
  });

  it("writes settings.json at once, not through the 350 ms save", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "now", msgId: "m-1" }));
      await until(() => fileSettings(page)?.profile.unreadCounts[BOB] === 1);
      expect(
        fileSettings(page).profile.cachedMessages[BOB]?.map((message) => message.body),
      ).toEqual(["now"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("with an empty body and no attachments changes nothing", async () => {
    const hub = await connectedHub();
    const settings = hub().settings.current();
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "", msgId: "m-1" }));
    expect(hub().settings.current()).toBe(settings);
    expect(hub().view.unreadCounts).toEqual({});
    expect(sentTypes(sockets[0])).not.toContain("MSG_ACK");
    expect(warnings).toHaveLength(1);
  });
});

// The service sends a message again until it is acknowledged, and the acknowledgement waits for
// the day file: a connection lost in between, or a client that ended, gets it a second time.
describe("a message sent again", () => {
  const control = () => service.service.control;
  const tsUnix = Math.floor(Date.now() / 1000);
  const ts = tsUnix * 1000;
  const what = (hub: () => MainWindowHub) => ({
    unread: hub().view.unreadCounts[BOB] ?? 0,
    cached:
      hub()
        .settings.current()
        .profile.cachedMessages[BOB]?.map((m) => m.body) ?? [],
    shown: heard.filter((entry) => entry.event === "chat:recv").length,
    attention: vi.mocked(requestAttention).mock.calls.length,
  });
  const dayIds = async (hub: () => MainWindowHub) => {
    const history = hub().history;
    await history.flushAll();
    return (await history.loadDay(ALICE, BOB, dayKeyOf(ts))).map((record) => record.id);
  };

  it("after the connection dropped before its acknowledgement is acknowledged again and counted once", async () => {
    await openWindows("chat-2");
    const hub = await connectedHub([{ userId: BOB, displayName: "Bob Brown" }]);
    control().cutOffAfter({ userId: ALICE, type: "MSG_RECV" });
    const { msgId } = control().sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "once" });

    await until(() => control().acks({ userId: ALICE }).length === 1);
    expect(control().frames({ userId: ALICE, type: "MSG_RECV" })).toHaveLength(2);
    expect(sockets).toHaveLength(2);
    expect(control().acks({ userId: ALICE })[0]).toMatchObject({ msgId, valid: true });
    await until(() => fileSettings(page)?.profile.unreadCounts[BOB] === 1);
    expect(what(hub)).toEqual({ unread: 1, cached: ["once"], shown: 1, attention: 1 });
    expect(fileSettings(page).profile.cachedMessages[BOB]).toEqual([
      expect.objectContaining({ body: "once", msgId }),
    ]);
    expect(await dayIds(hub)).toEqual([msgId]);
  });

  // What an earlier run of the client left: the day file written, or only the settings.
  const heldBefore: [string, (earlier: () => MainWindowHub) => Promise<void>][] = [
    [
      "the day file",
      async (earlier) => {
        const history = earlier().history;
        await history.appendHistory(BOB, { id: "m-1", dir: "in", body: "once", ts });
        await history.flushAll();
      },
    ],
    [
      "the cached messages",
      async () => {
        const settings: Settings = {
          ...DEFAULT_SETTINGS,
          profile: {
            ...DEFAULT_SETTINGS.profile,
            unreadCounts: { [BOB]: 1 },
            cachedMessages: { [BOB]: [{ body: "once", ts, msgId: "m-1" }] },
          },
        };
        page.host.fs.write(SETTINGS_FILE, JSON.stringify(settings));
        await Promise.resolve();
      },
    ],
  ];

  it.each(heldBefore)(
    "after a restart, held in %s, is acknowledged again and nothing more",
    async (_where, leave) => {
      await openWindows("chat-2");
      const { hub: earlier } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
      await leave(earlier);
      teardown(earlier());
      const hub = await connectedHub();
      const stored = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "null") as Settings | null;
      if (stored) {
        hub().settings.update(() => stored);
        act(() => hub().set.setUnreadCounts(stored.profile.unreadCounts));
      }
      const before = what(hub);
      sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: "once", msgId: "m-1", tsUnix }));

      const ack = await control().waitForFrame({ userId: ALICE, type: "MSG_ACK" });
      expect(ack.text).toBe('{"type":"MSG_ACK","data":{"msgId":"m-1"}}');
      await realPause(50);
      expect(what(hub)).toEqual(before);
      expect(hub().view.toastText).toBeNull();
      // A message that only the settings kept goes into the history now.
      expect(await dayIds(hub)).toEqual(["m-1"]);
    },
  );

  it("without a msgId is new every time, as before", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    for (let i = 0; i < 2; i += 1) {
      await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "no id", tsUnix }));
    }
    await until(() => what(hub).unread === 2);
    expect(what(hub).cached).toEqual(["no id", "no id"]);
  });

  it("from another buddy under the same msgId is a message of its own", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "hi", msgId: "7", tsUnix }));
    await deliver(hub, frame("MSG_RECV", { fromUserId: 3, body: "hi", msgId: "7", tsUnix }));
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "hi", msgId: "7", tsUnix }));
    await until(() => hub().view.unreadCounts[3] === 1);
    expect(hub().view.unreadCounts).toEqual({ [BOB]: 1, 3: 1 });
  });
});

describe("frames that cannot be read", () => {
  it.each([
    ["not JSON", '{"type": "MSG_RECV", "data": {'],
    ["an unknown type", frame("MSG_SEEN", { fromUserId: BOB })],
    ["a type that is not a text", '{"type": 5, "data": {}}'],
    ["data a string", frame("MSG_RECV", "fromUserId=2&body=hi")],
    ["fromUserId a fraction", frame("MSG_RECV", { fromUserId: 2.5, body: "x" })],
    ["fromUserId negative", frame("MSG_RECV", { fromUserId: -2, body: "x" })],
    ["userId an object", frame("PRESENCE_UPDATE", { userId: { id: 2 }, state: "away" })],
    ["fromUserId not numeric", frame("MSG_RECV", { fromUserId: "bob", body: "x" })],
    ["huge", frame("MSG_RECV", { fromUserId: BOB, body: "x".repeat(2 * 1024 * 1024) })],
    [
      "a session id that is not a plain token",
      frame("GROUP_SESSION_CREATED", { sessionId: "../x" }),
    ],
  ])("%s: one log line and nothing else", async (_name, text) => {
    await openWindows("chat-2", "group-g1");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    const before = {
      settings: hub().settings.current(),
      presence: hub().presence.current(),
      view: hub().view,
    };
    await deliver(hub, text);
    expect(warnings).toHaveLength(1);
    expect(warnings[0]).toMatch(/^\[WebSocket\] Ignored frame: /);
    expect(hub().settings.current()).toBe(before.settings);
    expect(hub().presence.current()).toBe(before.presence);
    expect(hub().view).toEqual(before.view);
    expect(heard).toEqual([]);
    expect(openGroupChatWindow).not.toHaveBeenCalled();
    expect(requestAttention).not.toHaveBeenCalled();
  });

  it("a failure inside one frame ends that frame; the socket and the next frame go on", async () => {
    await openWindows("chat-2");
    const hub = await connectedHub();
    const appendHistory = vi.spyOn(hub().history, "appendHistory").mockImplementation(() => {
      throw new Error("disk on fire");
    });
    sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: "lost", msgId: "m-1" }));
    sendRaw("not json at all");
    sendRaw(frame("TYPING_UPDATE", { fromUserId: BOB, isTyping: 1 }));
    await until(() => heard.some((entry) => entry.event === "typing:update"));
    expect(heard.find((entry) => entry.event === "typing:update")?.payload).toEqual({
      fromUserId: BOB,
      isTyping: true,
    });
    appendHistory.mockRestore();
    sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: "after", msgId: "m-2" }));
    await until(() => heard.some((entry) => asObject(entry.payload).body === "after"));
    expect(hub().connection.inspect().socket?.readyState).toBe(1);
    expect(warnings).toEqual(["[WebSocket] Ignored frame: not JSON"]);
  });
});

// The service may send any field as another JSON type: numbers count by their value, texts as
// written, objects and lists where neither is expected as missing.
describe("fields of another JSON type", () => {
  it("a MSG_RECV with a numeric msgId, a text tsUnix and a numeric body is shown and acknowledged", async () => {
    await openWindows("chat-2");
    const hub = await connectedHub([{ userId: BOB, displayName: "Bob Brown" }]);
    sendRaw(frame("MSG_RECV", { fromUserId: BOB, body: 42, msgId: 4711, tsUnix: "1700000000" }));
    const ack = await service.service.control.waitForFrame({ userId: ALICE, type: "MSG_ACK" });
    expect(ack.text).toBe('{"type":"MSG_ACK","data":{"msgId":"4711"}}');
    const ts = 1_700_000_000_000;
    expect(heard).toEqual([
      {
        window: "chat-2",
        event: "chat:recv",
        payload: { fromUserId: BOB, body: "42", ts, msgId: "4711", attachments: [] },
      },
    ]);
    expect(hub().settings.current().profile.cachedMessages[BOB]).toMatchObject([
      { body: "42", ts },
    ]);
    await until(() => hub().view.unreadCounts[BOB] === 1);
    await until(() => hub().view.toastText === `New message from ${isolate("Bob Brown")}`);
    expect(warnings).toEqual([]);
  });

  it.each([
    [
      "a numeric note and a text avatarVersion",
      frame("PRESENCE_UPDATE", { userId: 7, state: "away", note: 5, avatarVersion: "3" }),
      { state: "away", note: "5", nowPlaying: "", avatarVersion: 3, device: "" },
    ],
    [
      "a note nested 100,000 lists deep, which counts as missing",
      `{"type":"PRESENCE_UPDATE","data":{"userId":7,"state":"busy","note":${"[".repeat(100_000)}${"]".repeat(100_000)}}}`,
      { state: "busy", note: "", nowPlaying: "", avatarVersion: 0, device: "" },
    ],
    [
      "a state that is an object, which counts as missing",
      frame("PRESENCE_UPDATE", { userId: 7, state: { s: "away" }, device: 1 }),
      { state: "offline", note: "", nowPlaying: "", avatarVersion: 0, device: "1" },
    ],
  ])("a PRESENCE_UPDATE with %s is applied as read", async (_name, text, entry) => {
    await openWindows("chat-7");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, text);
    expect(hub().view.presence.get(7)).toEqual(entry);
    expect(heard.map((entry) => entry.event)).toEqual(["presence:update"]);
    expect(warnings).toEqual([]);
  });

  it("a GROUP_INVITE with a numeric fromName and session id joins that session", async () => {
    const hub = await connectedHub();
    sendRaw(frame("GROUP_INVITE", { sessionId: 12345, fromUserId: "2", fromName: 7 }));
    const join = await service.service.control.waitForFrame({
      userId: ALICE,
      type: "JOIN_GROUP_SESSION",
    });
    expect(join.text).toBe('{"type":"JOIN_GROUP_SESSION","data":{"sessionId":"12345"}}');
    await until(() => hub().view.toastText === `${isolate("7")} invited you to a group chat`);
  });

  it("a MSG_RECV whose attachments are no list counts them as missing", async () => {
    await openWindows("chat-2");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "x", attachments: {} }));
    await until(() => heard.length === 1);
    expect(heard[0]?.payload).toMatchObject({ body: "x", attachments: [] });
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "", attachments: { id: 1 } }));
    expect(heard).toHaveLength(1);
    expect(warnings).toEqual(["[WebSocket] Ignored frame: MSG_RECV: no body and no attachments"]);
  });

  it("a userId of digits as text updates that user", async () => {
    await openWindows("chat-7");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("PRESENCE_UPDATE", { userId: "7", state: "away", device: "web" }));
    expect(hub().view.presence.get(7)).toEqual({
      state: "away",
      note: "",
      nowPlaying: "",
      avatarVersion: 0,
      device: "web",
    });
    expect(heard).toEqual([
      {
        window: "chat-7",
        event: "presence:update",
        payload: { userId: 7, state: "away", note: "", nowPlaying: "", avatarVersion: 0 },
      },
    ]);
    expect(warnings).toEqual([]);
  });
});

describe("presence, typing, nudges and buddies", () => {
  it('PRESENCE_UPDATE without state stores and forwards "offline", without the device', async () => {
    await openWindows("chat-3");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("PRESENCE_UPDATE", { userId: 3, note: "bye", avatarVersion: 4 }));
    expect(hub().view.presence.get(3)?.state).toBe("offline");
    expect(heard[0]?.payload).toEqual({
      userId: 3,
      state: "offline",
      note: "bye",
      nowPlaying: "",
      avatarVersion: 4,
    });
  });

  it("two updates between renders both stay", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    act(() => {
      dispatchFrame(hub(), frame("PRESENCE_UPDATE", { userId: 2, state: "away" }));
      dispatchFrame(hub(), frame("PRESENCE_UPDATE", { userId: 3, state: "busy" }));
    });
    await act(animationFrame);
    expect([...hub().view.presence.keys()].sort()).toEqual([2, 3]);
  });

  it("NUDGE_RECV without fromUserId reaches every window with an empty payload", async () => {
    await openWindows("chat-2", "chat-3");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("NUDGE_RECV", {}));
    expect(heard.map((entry) => [entry.window, entry.payload])).toEqual([
      ["chat-2", {}],
      ["chat-3", {}],
    ]);
    expect(requestAttention).toHaveBeenCalledTimes(1);
    await deliver(hub, frame("NUDGE_RECV", { fromUserId: 2 }));
    expect(heard.at(-1)).toEqual({
      window: "chat-2",
      event: "nudge:recv",
      payload: { fromUserId: 2 },
    });
  });

  it("BUDDY_ADDED reloads the buddies 250 ms later", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await deliver(hub, frame("BUDDY_ADDED", {}));
      expect(hub().roster.inspect().refreshAt).not.toBeNull();
      await act(() => vi.advanceTimersByTimeAsync(250));
      expect(hub().roster.inspect().refreshAt).toBeNull();
    } finally {
      vi.useRealTimers();
    }
    await until(() => hub().view.buddies.length === 2);
  });
  it.each([
    ["a list", [2]],
    ["a text", "fromUserId=2"],
  ])(
    "NUDGE_RECV and BUDDY_ADDED whose data is %s are acted on, as without fields",
    async (_, data) => {
      await openWindows("chat-2");
      const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
      await deliver(hub, frame("NUDGE_RECV", data));
      expect(heard.map((entry) => [entry.window, entry.event, entry.payload])).toEqual([
        ["chat-2", "nudge:recv", {}],
      ]);
      expect(requestAttention).toHaveBeenCalledTimes(1);
      await deliver(hub, frame("BUDDY_ADDED", data));
      expect(hub().roster.inspect().refreshAt).not.toBeNull();
      await until(() => hub().view.buddies.length === 2);
    },
  );
});

describe("the sounds of frames", () => {
  const group = { sessionId: "g1", fromUserId: BOB, fromName: "Bob Brown", body: "hi" };
  it.each([
    ["MSG_RECV", { fromUserId: BOB, body: "hi", msgId: "m-1" }, [NEW_MESSAGE_SOUND_URL]],
    ["GROUP_MSG_RECV", { ...group, msgId: "g-1" }, [NEW_MESSAGE_SOUND_URL]],
    ["GROUP_MSG_RECV without msgId", group, []],
    ["NUDGE_RECV", { fromUserId: BOB }, [NUDGE_SOUND_URL]],
    ["NUDGE_RECV without fromUserId", {}, [NUDGE_SOUND_URL]],
  ])("%s plays %j once", async (name, data, expected) => {
    const sounds = installSoundRecorder();
    try {
      const { hub } = mountHub({
        service,
        signedInAs: ALICE,
        settingsLoaded: true,
        buddies: [{ userId: BOB, displayName: "Bob Brown" }],
      });
      await deliver(hub, frame(name.split(" ")[0] ?? name, data));
      await until(() => sounds.attempts.length >= expected.length);
      await realPause(50);
      expect(sounds.plays.map((play) => [play.sound, play.volume])).toEqual(
        expected.map((sound) => [sound, 1]),
      );
    } finally {
      sounds.uninstall();
    }
  });
});

describe("group chats", () => {
  it("GROUP_INVITE shows the notice and joins at once", async () => {
    const hub = await connectedHub();
    sendRaw(frame("GROUP_INVITE", { sessionId: "grp_x1", fromUserId: BOB, fromName: "Bob Brown" }));
    const join = await service.service.control.waitForFrame({
      userId: ALICE,
      type: "JOIN_GROUP_SESSION",
    });
    expect(join.text).toBe('{"type":"JOIN_GROUP_SESSION","data":{"sessionId":"grp_x1"}}');
    await until(
      () => hub().view.toastText === `${isolate("Bob Brown")} invited you to a group chat`,
    );
  });

  it("GROUP_INVITE without an open socket shows the notice and sends nothing", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    await deliver(hub, frame("GROUP_INVITE", { sessionId: "g1", fromUserId: BOB, fromName: "B" }));
    expect(hub().view.toastText).toBe(`${isolate("B")} invited you to a group chat`);
    expect(sockets).toEqual([]);
  });

  it.each([
    ["GROUP_SESSION_CREATED", { sessionId: "g1" }, "Group Chat"],
    ["GROUP_SESSION_JOINED", { sessionId: "g1", memberNames: ["Ann", "Bob"] }, "Ann, Bob"],
    ["GROUP_SESSION_JOINED", { sessionId: "g1", memberNames: [] }, "Group Chat"],
    ["GROUP_SESSION_JOINED", { sessionId: "g1" }, "Group Chat"],
  ])("%s %j opens the group window named %j", async (type, data, name) => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    const sessions = hub().windows.groups;
    if (type === "GROUP_SESSION_CREATED") noteCreateRequested(sessions, Date.now());
    else noteJoinSent(sessions, "g1");
    await deliver(hub, frame(type, data));
    expect(openGroupChatWindow).toHaveBeenCalledWith(expect.anything(), "g1", name);
  });

  it.each(["GROUP_SESSION_CREATED", "GROUP_SESSION_JOINED"])(
    "%s for a session the client never joined or created opens nothing",
    async (type) => {
      const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
      noteJoinSent(hub().windows.groups, "g1");
      await deliver(hub, frame(type, { sessionId: "g2", memberNames: ["Eve"] }));
      expect(openGroupChatWindow).not.toHaveBeenCalled();
    },
  );

  it("opens at most ten group windows a minute for a flood of invitations, and keeps the rest silent", async () => {
    const hub = await connectedHub();
    for (let i = 0; i < 25; i += 1) {
      sendRaw(frame("GROUP_INVITE", { sessionId: `flood${i}`, fromUserId: BOB, fromName: "B" }));
    }
    await until(() => sessions().joining.size === 25);
    for (let i = 0; i < 25; i += 1) {
      sendRaw(frame("GROUP_SESSION_JOINED", { sessionId: `flood${i}`, memberNames: ["B"] }));
    }
    await until(() => sessions().known.size === 25);
    expect(openGroupChatWindow).toHaveBeenCalledTimes(10);

    // The sessions left without a window stay silent; those with one sound and ask for attention.
    const sounds = installSoundRecorder();
    try {
      for (const sessionId of ["flood24", "flood10", "flood0"]) {
        const data = { sessionId, msgId: `m-${sessionId}`, fromUserId: BOB, body: "hi" };
        await deliver(hub, frame("GROUP_MSG_RECV", data));
      }
      await until(() => sounds.attempts.length > 0);
      await realPause(50);
      expect(sounds.plays).toHaveLength(1);
      expect(requestAttention).toHaveBeenCalledTimes(1);
      // Reported again once the minute is over, its window opens and it sounds again.
      const later = Date.now() + 61_000;
      vi.spyOn(Date, "now").mockReturnValue(later);
      await deliver(hub, frame("GROUP_SESSION_JOINED", { sessionId: "flood24", memberNames: [] }));
      expect(openGroupChatWindow).toHaveBeenCalledTimes(11);
      await deliver(hub, frame("GROUP_MSG_RECV", { sessionId: "flood24", msgId: "m-2" }));
      await until(() => sounds.plays.length === 2);
      expect(requestAttention).toHaveBeenCalledTimes(2);
    } finally {
      sounds.uninstall();
    }
    function sessions() {
      return hub().windows.groups;
    }
  });

  it("forwards messages and members to the session's window with times in ms", async () => {
    await openWindows("group-g1");
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    const tsUnix = 1_700_000_100;
    await deliver(
      hub,
      frame("GROUP_MSG_RECV", {
        sessionId: "g1",
        msgId: "gm-1",
        fromUserId: BOB,
        fromName: "Bob",
        body: "hi all",
        tsUnix,
      }),
    );
    await deliver(
      hub,
      frame("GROUP_PARTICIPANT_JOINED", { sessionId: "g1", userId: 3, name: "Carol", tsUnix }),
    );
    await deliver(
      hub,
      frame("GROUP_PARTICIPANT_LEFT", { sessionId: "g1", userId: 3, name: "Carol", tsUnix }),
    );
    await deliver(hub, frame("GROUP_MSG_RECV", { sessionId: "g1", body: "no id" }));
    const ts = tsUnix * 1000;
    expect(heard.map(({ event, payload }) => [event, payload])).toEqual([
      [
        "group:message",
        { sessionId: "g1", msgId: "gm-1", fromUserId: BOB, fromName: "Bob", body: "hi all", ts },
      ],
      ["group:participant-joined", { sessionId: "g1", userId: 3, name: "Carol", ts }],
      ["group:participant-left", { sessionId: "g1", userId: 3, name: "Carol", reason: "left", ts }],
    ]);
    expect(requestAttention).toHaveBeenCalledTimes(1);
  });
});

describe("settings defaults", () => {
  it("a received message keeps the other sections and buddies' lists as they were", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE, settingsLoaded: true });
    const settings: Settings = {
      ...DEFAULT_SETTINGS,
      profile: {
        ...DEFAULT_SETTINGS.profile,
        unreadCounts: { 3: 4 },
        cachedMessages: { 3: [{ body: "old", ts: 1 }] },
      },
    };
    hub().settings.update(() => settings);
    await deliver(hub, frame("MSG_RECV", { fromUserId: BOB, body: "new", tsUnix: 2 }));
    const next = hub().settings.current();
    expect(next).not.toBe(settings);
    expect(settings.profile.unreadCounts).toEqual({ 3: 4 });
    expect(next.profile.unreadCounts).toEqual({ 3: 4, [BOB]: 1 });
    expect(next.profile.cachedMessages).toEqual({
      3: [{ body: "old", ts: 1 }],
      [BOB]: [{ body: "new", ts: 2000 }],
    });
    expect(next.presence).toBe(settings.presence);
  });
});
