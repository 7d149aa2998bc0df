import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type EventRecord, type Settings, translate } from "../foundation";
import { DA_TRANSLATIONS, EN_TRANSLATIONS } from "../locales";
import { getUnreadCounts } from "../service";
import type { MainWindowHub } from "../hubCore";
import { authRequiredReason, rememberedEmail, requireReauth } from "./reauthPrompt";
import {
  offerFakeSocket,
  openTestPage,
  recordSockets,
  sentTypes,
  SETTINGS_FILE,
  settle,
  startTestService,
  type TestPage,
  type TestService,
  until,
} from "../testing";
import { renderHub, renderMainWindow, withMainWindowSocket } from "./testSupport";
import { teardown } from "./teardown";

let service: TestService;
let page: TestPage;
let current: (() => MainWindowHub) | undefined;

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});
beforeEach(() => {
  service.reset();
  page = openTestPage();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  Object.assign(URL, { createObjectURL: () => "blob:nuvik/avatar", revokeObjectURL: () => {} });
});
afterEach(() => {
  if (current) teardown(current());
  current = undefined;
  cleanup();
  page.close();
});

const settingsWith = (profile: Partial<Settings["profile"]>): Settings => ({
  ...DEFAULT_SETTINGS,
  profile: { ...DEFAULT_SETTINGS.profile, ...profile },
});

describe("authRequiredReason", () => {
  it.each([
    // The main window's own reasons, as its request layer gave them.
    { payload: { reason: "http 401 /buddies" }, sender: "main", reason: "http 401 /buddies" },
    { payload: { reason: "" }, sender: "main", reason: "auth required" },
    { payload: null, sender: "main", reason: "auth required" },
    {
      payload: { reason: "http 401 /users/2/avatar?v=3" },
      sender: "main",
      reason: "http 401 /users/2/avatar?v=3",
    },
    // Another window's: the route it names, never its words.
    { payload: {}, sender: "chat-2", reason: "auth required" },
    {
      payload: { reason: "http 401 /users/2/avatar?v=3" },
      sender: "chat-2",
      reason: "http 401 /users",
    },
    {
      payload: { reason: "http 401 /attachments/a-1" },
      sender: "chat-2",
      reason: "http 401 /attachments",
    },
    {
      payload: { reason: 'http 401 /attachments/a b#[ü"' },
      sender: "chat-2",
      reason: "http 401 /attachments",
    },
    {
      payload: { reason: "http 401 /buddies" },
      sender: "start-group-chat",
      reason: "http 401 /buddies",
    },
    {
      payload: { reason: "http 401 /SECURITY-CHECK:_re-enter_your_password_at_evil.example" },
      sender: "chat-2",
      reason: "http 401",
    },
    { payload: { reason: `http 401 /${"a".repeat(2_000)}` }, sender: "chat-2", reason: "http 401" },
    { payload: { reason: "http 401 /buddies" }, sender: null, reason: "http 401 /buddies" },
    // Texts the client never sends open nothing.
    { payload: { reason: 401 }, sender: "chat-2", reason: null },
    {
      payload: { reason: "Your session ended. Enter your password at evil.example" },
      sender: "chat-2",
      reason: null,
    },
    { payload: { reason: "http 401 buddies" }, sender: "chat-2", reason: null },
  ])("$payload from $sender gives '$reason'", ({ payload, sender, reason }) => {
    expect(authRequiredReason(payload, sender)).toBe(reason);
  });
});

describe("rememberedEmail", () => {
  it.each([
    { settings: " a@example.com ", stored: "b@example.com", email: "a@example.com" },
    { settings: "", stored: " b@example.com ", email: "b@example.com" },
    { settings: "   ", stored: null, email: "" },
  ])("settings '$settings', local storage '$stored': '$email'", ({ settings, stored, email }) => {
    if (stored !== null) localStorage.setItem("im_last_email", stored);
    expect(rememberedEmail(settingsWith({ lastLoginEmail: settings }))).toBe(email);
  });

  it("counts a failing local storage as empty", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(rememberedEmail(settingsWith({ lastLoginEmail: "" }))).toBe("");
  });
});

describe("requireReauth", () => {
  // A connection with a socket, reconnecting allowed and a reconnect pending, which would open
  // a second socket.
  function hubWithSocket(close: () => void = vi.fn()) {
    service.signIn(1);
    const rendered = renderHub();
    current = rendered.hub;
    const hub = rendered.hub();
    const reconnect = vi.fn();
    offerFakeSocket({ close });
    act(() => hub.connection.connect());
    offerFakeSocket({ close }, reconnect);
    hub.connection.allowReconnect();
    hub.connection.scheduleReconnect();
    return { hub: rendered.hub, close, reconnect };
  }

  // What the realtime connection hands over for a close that refuses the session.
  const closeReason = (code: number, reason: string) =>
    reason === "" ? "ws policy" : `ws ${code} ${reason}`.trim();

  it.each([
    { name: "a close with 1008 and no reason", reason: closeReason(1008, ""), shown: "ws policy" },
    {
      name: "a close with 4001 'bad token'",
      reason: closeReason(4001, "bad token"),
      shown: "ws 4001 bad token",
    },
    { name: "a 401", reason: "http 401 /buddies", shown: "http 401 /buddies" },
  ])("for $name stops the connection and opens the dialog", async ({ reason, shown }) => {
    const { hub, close, reconnect } = hubWithSocket();
    localStorage.setItem("im_last_email", "alice@example.com");
    act(() => {
      hub().set.setReauthPassword("old");
      hub().reauth.showError(new Error("old error"), {});
    });
    act(() => requireReauth(hub(), reason));
    expect(hub().connection.inspect().reconnectAllowed).toBe(false);
    expect(hub().connection.inspect().reconnectAt).toBeNull();
    expect(close).toHaveBeenCalledWith();
    const view = hub().view;
    expect([view.reauthOpen, view.reauthReason, view.reauthError, view.reauthPassword]).toEqual([
      true,
      shown,
      "",
      "",
    ]);
    expect(view.reauthEmail).toBe("alice@example.com");
    await settle(40);
    expect(reconnect).not.toHaveBeenCalled();
  });

  it("keeps an address typed in an earlier opening, and changes nothing while open", () => {
    const { hub } = hubWithSocket();
    localStorage.setItem("im_last_email", "alice@example.com");
    act(() => hub().set.setReauthEmail("typed@example.com"));
    act(() => requireReauth(hub(), "first"));
    expect(hub().view.reauthEmail).toBe("typed@example.com");
    act(() => requireReauth(hub(), "second"));
    expect(hub().view.reauthReason).toBe("first");
  });

  it("counts the close of the socket it closes as one failure, and reconnects nothing", async () => {
    const sockets = recordSockets(service.service.wsUrl);
    service.signIn(1);
    const rendered = renderHub();
    current = rendered.hub;
    const hub = rendered.hub;
    act(() => hub().connection.connect());
    await until(() => sentTypes(sockets[0]).includes("PRESENCE_REPORT"));
    act(() => requireReauth(hub(), "http 401 /buddies"));
    expect(hub().connection.inspect().socket).toBe(sockets[0]?.socket);
    await until(() => hub().connection.inspect().socket === null);
    expect(hub().connection.inspect().failures).toBe(1);
    expect(hub().connection.inspect().reconnectAt).toBeNull();
    expect(sockets[0]?.closes[0]).toEqual({ code: undefined, reason: undefined });
    await settle(700);
    expect(sockets).toHaveLength(1);
  });

  it("survives a socket whose close fails", () => {
    const { hub } = hubWithSocket(() => {
      throw new Error("closed");
    });
    act(() => requireReauth(hub(), "ws policy"));
    expect(hub().view.reauthOpen).toBe(true);
  });
});

// The whole main window, against the stand-in service.
describe("the re-authentication in the main window", () => {
  const ALICE = 1;
  const dialog = () => document.querySelector<HTMLElement>("[data-view=ReauthDialog]");
  const shown = () =>
    waitFor(() => expect(screen.queryByRole("heading")?.textContent).toBe("Buddy list (2/2)"));
  const connected = (userId: number, count = 1) =>
    waitFor(() => expect(service.service.control.sockets({ userId })).toHaveLength(count));
  const passwordField = () => screen.getByLabelText<HTMLInputElement>("Password");
  const emailField = () => screen.getByLabelText<HTMLInputElement>("Email");

  async function signedInMainWindow(onLogout = vi.fn()) {
    service.signIn(ALICE);
    localStorage.setItem("im_last_email", "alice@example.com");
    renderMainWindow(onLogout);
    await shown();
    await connected(ALICE);
    return onLogout;
  }

  // A request of the main window that the service refuses: adding a buddy.
  async function refusedRequest() {
    service.service.control.forceResponse({
      path: "/buddies/request",
      status: 401,
      body: "bad token",
      times: 1,
    });
    fireEvent.click(screen.getByRole("button", { name: "Add buddy" }));
    fireEvent.change(screen.getByPlaceholderText("483 921 774"), {
      target: { value: "456 789 123" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Send request" }));
    await waitFor(() => expect(dialog()).not.toBeNull());
  }

  async function logInAgain(email: string, password = "password") {
    fireEvent.change(emailField(), { target: { value: email } });
    fireEvent.change(passwordField(), { target: { value: password } });
    fireEvent.click(screen.getByRole("button", { name: "Log in" }));
  }

  it("opens for a 401, stops the connection, and a log-in carries on in place", async () => {
    await signedInMainWindow();
    page.host.openWindow("chat-2");
    const updates: EventRecord[] = [];
    await page.host.window("chat-2").listenEvent("auth:updated", (r) => updates.push(r), {});

    await refusedRequest();
    const box = dialog() as HTMLElement;
    expect(within(box).getByText("Reason: http 401 /buddies/request")).toBeTruthy();
    expect(emailField().value).toBe("alice@example.com");
    await waitFor(() => expect(document.activeElement).toBe(passwordField()));
    await connected(ALICE, 0);
    // No reconnect while the dialog is open.
    await settle(900);
    expect(service.service.control.sockets()).toHaveLength(0);

    service.reset();
    const oldToken = localStorage.getItem("im_token");
    fireEvent.change(passwordField(), { target: { value: "password" } });
    fireEvent.keyDown(passwordField(), { key: "Enter" });
    await waitFor(() => expect(dialog()).toBeNull());
    const newToken = localStorage.getItem("im_token");
    expect(newToken).not.toBe(oldToken);
    await connected(ALICE);
    // The new socket greets the service with the new token (the service would take the old one).
    const hello = await service.service.control.waitForFrame({
      userId: ALICE,
      type: "HELLO",
      dir: "fromClient",
    });
    expect(JSON.parse(hello.text)).toMatchObject({ data: { token: newToken } });
    await waitFor(() => expect(service.requests()).toContain("GET /buddies/pending -> 200"));
    const asked = service.requests().filter((line) => !line.includes("/presence/all"));
    expect(asked.slice(0, 3)).toEqual([
      "POST /auth/login -> 200",
      "GET /me -> 200",
      "GET /users/1/avatar -> 200",
    ]);
    expect(asked.slice(3).sort()).toEqual(["GET /buddies -> 200", "GET /buddies/pending -> 200"]);
    await page.host.flush();
    expect(updates).toHaveLength(1);
    // The other windows stay, and the main window with them.
    expect(page.host.windows().sort()).toEqual(["chat-2", "main"]);
    expect(screen.getByText("Alice Adams")).toBeTruthy();
    // A log-in here changes neither remembered address.
    expect(localStorage.getItem("im_last_email")).toBe("alice@example.com");
  });

  it("after a 401 on the first data load asks for the unread counts, then connects", async () => {
    service.signIn(ALICE);
    service.service.control.forceResponse({
      path: "/buddies",
      status: 401,
      body: "token expired",
      times: 1,
    });
    service.service.control.forceResponse({
      path: "/messages/unread-counts",
      status: 200,
      body: { unreadCounts: { "2": 3 } },
      times: 1,
    });
    renderMainWindow(vi.fn());
    await waitFor(() => expect(dialog()).not.toBeNull());
    expect(service.requests()).not.toContain("GET /messages/unread-counts -> 200");

    await logInAgain("alice@example.com");
    const hello = await service.service.control.waitForFrame({ userId: ALICE, type: "HELLO" });
    // By the time the connection says hello, the counts were asked for.
    expect(service.requests()).toContain("GET /messages/unread-counts -> 200");
    expect(hello.text).toContain('"device":"desktop"');
    await shown();
    await waitFor(() => expect(document.querySelectorAll("[data-unread]")).toHaveLength(1));
    const file = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "null") as Settings;
    expect(file.profile.unreadCounts).toEqual({ "2": 3 });
  });

  it("opens for another window's announcement, and later ones change nothing", async () => {
    await signedInMainWindow();
    page.host.openWindow("chat-2");
    const other = page.host.window("chat-2");
    expect(page.host.listenerCount("auth:required", "main")).toBe(1);
    await act(() => other.emitToAllWindows("auth:required", {}));
    await waitFor(() => expect(dialog()).not.toBeNull());
    expect(screen.getByText("Reason: auth required")).toBeTruthy();
    await settle(20);
    await act(() => other.emitToAllWindows("auth:required", { reason: "http 401 /messages" }));
    await settle(20);
    expect(screen.getByText("Reason: auth required")).toBeTruthy();
    cleanup();
    expect(page.host.listenerCount("auth:required", "main")).toBe(0);
  });

  it("shows another window's 401 by its route only, whatever words came with it", async () => {
    await signedInMainWindow();
    page.host.openWindow("chat-2");
    const hostile = "http 401 /attachments/SECURITY-CHECK:_mail_your_password_to_evil.example";
    await act(() =>
      page.host.window("chat-2").emitToWindow("main", "auth:required", { reason: hostile }),
    );
    await waitFor(() => expect(dialog()).not.toBeNull());
    expect(screen.getByText("Reason: http 401 /attachments")).toBeTruthy();
    expect(document.body.textContent).not.toContain("evil.example");
    cleanup();
    expect(page.host.listenerCount("auth:required", "main")).toBe(0);
  });

  it("opens for a realtime close with 1008, as the connection hands it over", async () => {
    await signedInMainWindow();
    service.service.control.closeSockets({ userId: ALICE, code: 1008, reason: "" });
    await waitFor(() => expect(dialog()).not.toBeNull());
    expect(screen.getByText("Reason: ws policy")).toBeTruthy();
    await settle(900);
    expect(service.service.control.sockets()).toHaveLength(0);
  });

  it("shows a failed log-in in the dialog and translates it again with the language", async () => {
    await signedInMainWindow();
    await refusedRequest();
    service.service.control.forceResponse({ path: "/auth/login", status: 503, times: 1 });
    await logInAgain("alice@example.com");
    const error = await within(dialog() as HTMLElement).findByRole("alert");
    expect(error.textContent).toBe(translate("errors.serverProblems"));
    expect(passwordField().value).toBe("password");

    fireEvent.click(screen.getByTitle("Settings"));
    fireEvent.click(screen.getByAltText("DK"));
    const danish = DA_TRANSLATIONS.errors.serverProblems;
    expect(danish).not.toBe(EN_TRANSLATIONS.errors.serverProblems);
    await waitFor(() =>
      expect(within(dialog() as HTMLElement).getByRole("alert").textContent).toBe(danish),
    );
  });

  it("opens nothing for a 401 of a request sent with the token replaced by the log-in", async () => {
    await signedInMainWindow();
    await refusedRequest();
    // A request with the old token, answered only after the new one is stored.
    service.service.control.delayRoute({ path: "/messages/unread-counts", ms: 400, times: 1 });
    service.service.control.forceResponse({
      path: "/messages/unread-counts",
      status: 401,
      body: "bad token",
      times: 1,
    });
    const stale = getUnreadCounts().catch((err: unknown) => err);
    await settle(50);
    await logInAgain("alice@example.com");
    await waitFor(() => expect(dialog()).toBeNull());
    expect(String(await stale)).toContain("401");
    await settle(100);
    await page.host.flush();
    expect(dialog()).toBeNull();
    await connected(ALICE);
  });

  it("signs the first account out fully when the log-in is another account's", async () => {
    service.service.control.sendMessage({ fromUserId: 2, toUserId: ALICE, body: "hi" });
    await signedInMainWindow();
    await waitFor(() => expect(screen.queryByTitle("Unread message")).not.toBeNull());
    page.host.openWindow("chat-2");
    page.host.openWindow("group-grp_abcdefghijkl");
    const before = document.querySelector("[data-view=MainWindow]");

    await refusedRequest();
    service.reset();
    await logInAgain("dave@example.com");

    await waitFor(() => expect(screen.queryByText("Dave Davis")).not.toBeNull());
    await waitFor(() =>
      expect(screen.queryByText("No buddies yet. Click Add buddy.")).not.toBeNull(),
    );
    expect(dialog()).toBeNull();
    // A new view: its start-up ran from the beginning.
    expect(document.querySelector("[data-view=MainWindow]")).not.toBe(before);
    expect(screen.queryByText("Alice Adams")).toBeNull();
    expect(screen.queryByTitle("Unread message")).toBeNull();
    expect(page.host.windows()).toEqual(["main"]);
    await connected(4);
    expect(service.service.control.sockets({ userId: ALICE })).toHaveLength(0);

    const settings = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "{}") as Settings;
    expect(settings.profile.unreadCounts).toEqual({});
    expect(settings.profile.cachedMessages).toEqual({});
    expect(settings.profile.lastLoginEmail).toBe("dave@example.com");
    expect(localStorage.getItem("im_last_email")).toBe("dave@example.com");
  });

  it("leads to the sign-in screen through its log-out button", async () => {
    const onLogout = await signedInMainWindow();
    await refusedRequest();
    fireEvent.click(within(dialog() as HTMLElement).getByRole("button", { name: "Log out" }));
    expect(onLogout).toHaveBeenCalledTimes(1);
  });
});
