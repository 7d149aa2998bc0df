// The window events, openers and attention in the mounted main window, with the real stand-in
// service and its socket.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Settings } from "../foundation";
import { buddyRow, renderMainWindow, withMainWindowSocket } from "./testSupport";
import {
  openTestPage,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";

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
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  page.close();
});

const control = () => service.service.control;

// The main window, signed in as alice, once its socket has greeted the service.
async function mounted(): Promise<void> {
  renderMainWindow();
  await waitFor(() => expect(screen.queryByText("Loading…")).toBeNull());
  await control().waitForFrame({ userId: ALICE, type: "HELLO", dir: "fromClient" });
  // The listeners of the bridge are in place.
  await waitFor(() => expect(page.host.listenerCount("presence:request", "main")).toBe(1));
}

async function emitFrom(label: string, event: string, payload: unknown): Promise<void> {
  await act(async () => {
    await page.host.window(label).emitToAllWindows(event, payload);
    await page.host.flush();
  });
}

const fromAlice = (type: string) =>
  control().waitForFrame({ userId: ALICE, type, dir: "fromClient" });

describe("the buddy list opens chat windows", () => {
  it("opens one window for a click on a buddy, and brings it forward on the next", async () => {
    await mounted();
    fireEvent.click(buddyRow("Bob Brown"));
    await waitFor(() => expect(page.host.windows()).toContain("chat-2"));
    expect(page.host.windowState("chat-2")?.options).toEqual({
      url: "/chat?buddy=234%20567%20891&name=Bob%20Brown&uid=2&myName=Alice%20Adams",
      title: "Chat \u2013 Bob Brown",
      width: 420,
      height: 520,
      resizable: true,
    });
    await waitFor(() => expect(service.requests()).toContain("POST /messages/mark-read -> 200"));

    fireEvent.click(buddyRow("Bob Brown"));
    await waitFor(() => expect(page.host.focusRequests).toEqual(["chat-2"]));
    expect(page.host.openRequests).toHaveLength(1);
    expect(
      service.requests().filter((line) => line.startsWith("POST /messages/mark-read")),
    ).toHaveLength(1);
  });
});

describe("requests of the other windows over the socket", () => {
  it("typing notices, nudges and group requests reach the service as frames", async () => {
    await mounted();
    page.host.openWindow("chat-2");
    await emitFrom("chat-2", "chat:typing", { toUserId: BOB, isTyping: true });
    expect(JSON.parse((await fromAlice("TYPING")).text)).toEqual({
      type: "TYPING",
      data: { toUserId: BOB, isTyping: true },
    });
    await emitFrom("chat-2", "chat:nudge", { toUserId: BOB });
    expect(JSON.parse((await fromAlice("NUDGE")).text)).toEqual({
      type: "NUDGE",
      data: { toUserId: BOB },
    });
  });

  it("the picker's choice becomes a session whose window opens", async () => {
    await mounted();
    page.host.openWindow("start-group-chat");
    await emitFrom("start-group-chat", "start-group-chat", { selectedUserIds: [BOB, CAROL] });
    expect(JSON.parse((await fromAlice("CREATE_GROUP_SESSION")).text)).toEqual({
      type: "CREATE_GROUP_SESSION",
      data: { inviteUserIds: [BOB, CAROL] },
    });
    await waitFor(() => expect(control().groups()).toHaveLength(1));
    const sessionId = control().groups()[0]?.sessionId ?? "";
    const label = `group-${sessionId}`;
    await waitFor(() => expect(page.host.windows()).toContain(label));
    expect(page.host.windowState(label)?.options?.title).toBe("Group \u2013 Group Chat");
    expect(screen.getByRole("status").textContent).toBe("Creating group chat...");

    await emitFrom(label, "group:send", { sessionId, body: " hello ", clientMsgId: "c-1" });
    await waitFor(() =>
      expect(
        control()
          .groups()[0]
          ?.messages.map((m) => m.body),
      ).toEqual([" hello "]),
    );
    await emitFrom(label, "group:leave", { sessionId });
    await fromAlice("LEAVE_GROUP_SESSION");
  });
});

describe("unread counts and attention for an incoming message", () => {
  const unreadMark = () => screen.queryByTitle("Unread message");
  let seen = 0;
  const flashes = () => page.host.attention.slice(seen).filter((call) => call.kind === "critical");

  // The first load of the buddy list asks for attention; the main window's focus resets it.
  async function afterFirstFlash(): Promise<void> {
    await waitFor(() => expect(page.host.attention.length).toBeGreaterThan(0));
    await act(async () => {
      page.host.setFocused("main", true);
      page.host.setFocused("main", false);
      await page.host.flush();
    });
    seen = page.host.attention.length;
  }

  it("flashes every window while none has the focus, and a read mark clears the count", async () => {
    await mounted();
    await afterFirstFlash();
    page.host.openWindow("chat-3");
    control().sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" });
    await waitFor(() => expect(unreadMark()).not.toBeNull());
    await waitFor(() => expect(flashes()).toHaveLength(2));
    expect(flashes().map((call) => call.label)).toEqual(["main", "chat-3"]);

    page.host.openWindow("chat-2");
    await emitFrom("chat-2", "chat:read", { buddyUserId: BOB });
    await waitFor(() => expect(unreadMark()).toBeNull());
    await waitFor(() => {
      const settings = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "null") as Settings;
      expect(settings.profile.unreadCounts[BOB]).toBe(0);
    });
  });

  it("flashes nothing while a chat window has the focus", async () => {
    await mounted();
    await afterFirstFlash();
    page.host.openWindow("chat-3");
    page.host.setFocused("chat-3", true);
    control().sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" });
    await waitFor(() => expect(unreadMark()).not.toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(flashes()).toEqual([]);
  });
});
