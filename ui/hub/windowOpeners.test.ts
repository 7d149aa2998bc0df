import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { setActiveLanguage } from "../foundation";
import type { Buddy } from "../service";
import type { MainWindowHub } from "../hubCore";
import {
  fileSettings,
  offerFakeSocket,
  openTestPage,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";
import { mountHub, withMainWindowSocket } from "./testSupport";
import {
  chatWindowKind,
  createGroupSession,
  groupChatWindowKind,
  openChat,
  openGroupChatWindow,
  openStartGroupChat,
  startGroupChatWindowKind,
} from "./windowOpeners";
import { isPlainToken } from "../contract";

const ALICE = 1;
const BOB = 2;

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
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  setActiveLanguage("en");
  page.close();
});

const bob: Buddy = { userId: BOB, displayName: "Bob Brown", imId: "234 567 891" };

async function hear(label: string, event: string): Promise<unknown[]> {
  const heard: unknown[] = [];
  await page.host.window(label).listenEvent(event, (record) => heard.push(record.payload), {
    target: label,
  });
  return heard;
}

const settle = () => act(() => page.host.flush());

describe("the window kinds", () => {
  const t = (key: string) => (key === "groupChat.startTitle" ? "Start gruppechat" : "");

  it.each([
    [
      "chat",
      chatWindowKind({ userId: 7, displayName: "Ann B", imId: "123 456 789" }, "Bob"),
      "chat-7",
      {
        url: "/chat?buddy=123%20456%20789&name=Ann%20B&uid=7&myName=Bob",
        title: "Chat \u2013 Ann B",
        width: 420,
        height: 520,
        resizable: true,
      },
    ],
    [
      "chat without an own name",
      chatWindowKind({ userId: 12, displayName: "Æ&Ø?=#", imId: "1/2" }, ""),
      "chat-12",
      {
        url: "/chat?buddy=1%2F2&name=%C3%86%26%C3%98%3F%3D%23&uid=12",
        title: "Chat \u2013 Æ&Ø?=#",
        width: 420,
        height: 520,
        resizable: true,
      },
    ],
    [
      "start group chat",
      startGroupChatWindowKind(t),
      "start-group-chat",
      {
        url: "/start-group-chat",
        title: "Start gruppechat",
        width: 450,
        height: 600,
        minWidth: 360,
        minHeight: 400,
        resizable: true,
      },
    ],
    [
      "start group chat without a text",
      startGroupChatWindowKind(() => ""),
      "start-group-chat",
      {
        url: "/start-group-chat",
        title: "Start Group Chat",
        width: 450,
        height: 600,
        minWidth: 360,
        minHeight: 400,
        resizable: true,
      },
    ],
    [
      "group chat",
      groupChatWindowKind("grp_AbC-12_x", "Ann, Bob"),
      "group-grp_AbC-12_x",
      {
        url: "/group-chat?sessionId=grp_AbC-12_x&name=Ann%2C%20Bob",
        title: "Group \u2013 Ann, Bob",
        width: 480,
        height: 600,
        resizable: true,
      },
    ],
  ])("%s", (_kind, kind, label, options) => {
    expect(kind).toEqual({ label, options });
  });

  it.each([
    ["grp_AbC-12_x", true],
    ["7", true],
    ["", false],
    ["..", false],
    ["a/b", false],
    ["a b", false],
    ["grp:1", false],
    ["x\u00e9", false],
    ["a\nb", false],
  ])("the session id %j makes a label: %s", (id, plain) => {
    expect(isPlainToken(id)).toBe(plain);
  });
});

describe("openChat", () => {
  it("creates a closed buddy's window, sends the presence 150 ms later and marks the messages read", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { hub: latest } = mountHub({ settingsLoaded: true });
    const hub = latest();
    act(() => {
      hub.profile.show({ userId: ALICE, displayName: "Alice Adams", imId: "123 456 789" });
      hub.set.setUnreadCounts({ [BOB]: 4, 3: 1 });
      hub.presence.replaceAll(new Map([[BOB, { state: "busy", note: "Call", avatarVersion: 3 }]]));
    });
    openChat(latest(), bob);
    await settle();
    expect(page.host.openRequests).toEqual([
      {
        by: "main",
        label: "chat-2",
        opened: true,
        options: {
          url: "/chat?buddy=234%20567%20891&name=Bob%20Brown&uid=2&myName=Alice%20Adams",
          title: "Chat \u2013 Bob Brown",
          width: 420,
          height: 520,
          resizable: true,
        },
      },
    ]);
    expect(latest().view.unreadCounts).toEqual({ [BOB]: 0, 3: 1 });

    const presence = await hear("chat-2", "presence:update");
    // Later presence does not change what goes out.
    act(() => hub.presence.replaceAll(new Map()));
    await act(() => vi.advanceTimersByTimeAsync(149));
    expect(presence).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(presence).toEqual([
      { userId: BOB, state: "busy", note: "Call", nowPlaying: "", avatarVersion: 3 },
    ]);

    vi.useRealTimers();
    await waitFor(() => expect(service.requests()).toContain("POST /messages/mark-read -> 200"));
    expect(fileSettings(page).profile.unreadCounts).toEqual({ [BOB]: 0 });
    // The conversation's history is on its way before the new page asks for it.
    await waitFor(() => expect(service.requests()).toContain("GET /messages/history -> 200"));
  });

  it("brings an open window forward, clears the count and tells the service nothing", async () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    const hub = latest();
    page.host.openWindow("chat-2");
    const presence = await hear("chat-2", "presence:update");
    act(() => hub.set.setUnreadCounts({ [BOB]: 2 }));
    openChat(latest(), bob);
    await settle();
    expect(page.host.shown).toEqual(["chat-2"]);
    expect(page.host.focusRequests).toEqual(["chat-2"]);
    expect(page.host.windowState("chat-2")?.focused).toBe(true);
    expect(page.host.openRequests).toEqual([]);
    expect(presence).toEqual([
      { userId: BOB, state: "online", note: "", nowPlaying: "", avatarVersion: 0 },
    ]);
    expect(latest().view.unreadCounts).toEqual({ [BOB]: 0 });
    await waitFor(() => expect(fileSettings(page).profile.unreadCounts).toEqual({ [BOB]: 0 }));
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(service.requests()).toEqual([]);
    expect(presence).toHaveLength(1);
  });

  it("only logs a failed read mark", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    service.service.control.forceResponse({ path: "/messages/mark-read", status: 500 });
    const { hub: latest } = mountHub({ settingsLoaded: true });
    openChat(latest(), bob);
    await waitFor(() =>
      expect(errors).toHaveBeenCalledWith(
        "[MainWindow] Failed to mark messages as read:",
        expect.any(Error),
      ),
    );
    expect(latest().view.errorText).toBeNull();
    expect(page.host.windows()).toContain("chat-2");
  });

  it("shows the banner when the window cannot be looked up", async () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    page.host.failOperation("allWindows", new Error(""));
    openChat(latest(), bob);
    await settle();
    expect(latest().view.errorText).toBe(
      "Something went wrong while trying to open chat. Try again.",
    );
    expect(page.host.openRequests).toEqual([]);
  });

  it.each([[0], [-1], [1.5], ["x"], [undefined]])(
    "opens nothing for the user id %j",
    async (userId) => {
      const { hub: latest } = mountHub({ settingsLoaded: true });
      openChat(latest(), { ...bob, userId } as unknown as Buddy);
      await settle();
      expect(page.host.openRequests).toEqual([]);
      expect(page.host.shown).toEqual([]);
    },
  );
});

describe("the group windows", () => {
  it("openStartGroupChat creates the picker, then brings it forward", async () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    openStartGroupChat(latest());
    await settle();
    expect(page.host.openRequests.map((request) => [request.label, request.options])).toEqual([
      ["start-group-chat", startGroupChatWindowKind(() => "").options],
    ]);
    expect(page.host.openRequests[0]?.options.title).toBe("Start Group Chat");
    openStartGroupChat(latest());
    await settle();
    expect(page.host.openRequests).toHaveLength(1);
    expect(page.host.shown).toEqual(["start-group-chat"]);
    expect(page.host.focusRequests).toEqual(["start-group-chat"]);
  });

  it("openStartGroupChat takes the title in the current language", async () => {
    setActiveLanguage("da");
    const { hub: latest } = mountHub({ settingsLoaded: true });
    openStartGroupChat(latest());
    await settle();
    expect(page.host.openRequests[0]?.options.title).toBe("Start gruppechat");
  });

  it("openGroupChatWindow creates the session's window once, and only brings it forward after", async () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    openGroupChatWindow(latest(), "grp_x1", "Ann, Bob");
    await settle();
    openGroupChatWindow(latest(), "grp_x1", "Someone else");
    await settle();
    expect(page.host.openRequests.map((request) => [request.label, request.options.title])).toEqual(
      [["group-grp_x1", "Group \u2013 Ann, Bob"]],
    );
    expect(page.host.shown).toEqual(["group-grp_x1"]);
    expect(page.host.focusRequests).toEqual(["group-grp_x1"]);
  });

  it.each(["", "../main", "a b", "x/y", "grp:1"])(
    "openGroupChatWindow opens nothing for the session id %j",
    async (sessionId) => {
      const { hub: latest } = mountHub({ settingsLoaded: true });
      openGroupChatWindow(latest(), sessionId, "Group Chat");
      await settle();
      expect(page.host.openRequests).toEqual([]);
      expect(latest().view.errorText).toBeNull();
    },
  );

  it("a failing look-up shows the banner without an action", async () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    page.host.failOperation("allWindows", new Error(""));
    openGroupChatWindow(latest(), "grp_x1", "Group Chat");
    await settle();
    expect(latest().view.errorText).toBe("Something went wrong. Try again.");
    openStartGroupChat(latest());
    await settle();
    expect(latest().view.errorText).toBe("Something went wrong. Try again.");
  });
});

describe("createGroupSession", () => {
  function withSocket(hub: MainWindowHub, readyState: number | null): unknown[] {
    const sent: unknown[] = [];
    if (readyState === null) return sent;
    offerFakeSocket({ readyState, send: (text: string) => sent.push(JSON.parse(text)) });
    act(() => hub.connection.connect());
    return sent;
  }

  it.each([
    ["no socket", null],
    ["a connecting socket", 0],
    ["a closing socket", 2],
    ["a closed socket", 3],
  ])('with %s shows "Not connected to server" and sends nothing', (_name, readyState) => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    const hub = latest();
    const sent = withSocket(hub, readyState);
    act(() => createGroupSession(hub, [2, 3]));
    expect(sent).toEqual([]);
    expect(latest().view.errorText).toBe("Not connected to server");
    expect(latest().view.toastText).toBeNull();
  });

  it("with an open socket clears the banner, sends the ids and shows the notice", () => {
    const { hub: latest } = mountHub({ settingsLoaded: true });
    const hub = latest();
    const sent = withSocket(hub, 1);
    act(() => hub.notices.showErrorText("old"));
    act(() => createGroupSession(hub, [3, 2]));
    expect(sent).toEqual([{ type: "CREATE_GROUP_SESSION", data: { inviteUserIds: [3, 2] } }]);
    expect(latest().view.errorText).toBeNull();
    expect(latest().view.toastText).toBe("Creating group chat...");
  });

  it("says so in Danish", () => {
    setActiveLanguage("da");
    const { hub: latest } = mountHub({ settingsLoaded: true });
    const hub = latest();
    act(() => createGroupSession(hub, [2, 3]));
    expect(latest().view.errorText).toBe("Ikke forbundet til serveren");
  });
});
