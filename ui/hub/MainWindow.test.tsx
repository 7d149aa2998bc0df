import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS } from "../foundation";
import { buddyRow, renderMainWindow, withMainWindowSocket } from "./testSupport";
import {
  fileSettings,
  openTestPage,
  SETTINGS_FILE,
  settle,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";

// The own avatar is a later piece of work; here it only tells when it was asked for.
const avatar = vi.hoisted(() => ({
  calls: [] as number[],
  hold: null as Promise<void> | null,
}));
vi.mock("./ownProfile/ownAvatar", () => ({
  loadMyAvatar: (_hub: unknown, userId: number) => {
    avatar.calls.push(userId);
    return avatar.hold ?? Promise.resolve();
  },
  uploadAvatar: () => Promise.resolve(),
  pickDefaultAvatar: () => Promise.resolve(),
}));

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
  avatar.calls = [];
  avatar.hold = null;
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  page.close();
});

const ALICE = 1;
const BOB = 2;

const writeSettings = (profile: object) =>
  page.host.fs.write(
    SETTINGS_FILE,
    JSON.stringify({ ...DEFAULT_SETTINGS, profile: { ...DEFAULT_SETTINGS.profile, ...profile } }),
  );
const rowTexts = () =>
  screen
    .getAllByRole("button")
    .filter((button) => button.closest("[data-view=MainWindow]") && button.querySelector("strong"))
    .map((button) => button.textContent);
const shown = () => waitFor(() => expect(screen.queryByText("Loading…")).toBeNull());

describe("the start-up sequence", () => {
  it("asks for the profile, then the avatar, then buddies, pending and presence together, then the unread counts", async () => {
    service.signIn(ALICE);
    let releaseAvatar = () => {};
    avatar.hold = new Promise<void>((resolve) => (releaseAvatar = resolve));
    // The page's requests in the order it sends them; the answer to "/buddies" is held back
    // until the test lets it go.
    const sent: string[] = [];
    let releaseBuddies = () => {};
    const buddiesHeld = new Promise<void>((resolve) => (releaseBuddies = resolve));
    const realFetch = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
      const path = new URL(input instanceof Request ? input.url : String(input)).pathname;
      sent.push(`${init?.method ?? "GET"} ${path}`);
      const reply = await realFetch(input, init);
      if (path === "/buddies") await buddiesHeld;
      return reply;
    });

    renderMainWindow();
    await waitFor(() => expect(avatar.calls).toEqual([ALICE]));
    await settle(60);
    // The avatar is awaited: nothing else has gone out.
    expect(sent).toEqual(["GET /me"]);

    releaseAvatar();
    // While "/buddies" is unanswered the other two have gone out beside it and been answered...
    const together = ["GET /buddies", "GET /buddies/pending", "GET /presence/all"];
    await waitFor(() => expect(sent.slice(1).sort()).toEqual(together));
    await waitFor(() =>
      expect(service.requests()).toEqual(
        expect.arrayContaining(["GET /buddies/pending -> 200", "GET /presence/all -> 200"]),
      ),
    );
    await settle(60);
    // ...and the unread counts wait for all three.
    expect(sent).not.toContain("GET /messages/unread-counts");

    releaseBuddies();
    await waitFor(() => expect(sent).toContain("GET /messages/unread-counts"));
    expect(sent[0]).toBe("GET /me");
    expect(sent.slice(1, 4).sort()).toEqual(together);
    expect(sent[4]).toBe("GET /messages/unread-counts");
  });

  it("shows the buddies in presence order once the initial refresh is done", async () => {
    service.signIn(ALICE);
    renderMainWindow();
    expect(screen.getByText("Loading…")).toBeTruthy();
    expect(screen.getAllByText("…").length).toBeGreaterThan(0);
    await shown();
    expect(screen.getByText("Alice Adams")).toBeTruthy();
    expect(rowTexts()).toEqual([
      "🟢 Bob Brown  (Online) ♪ Blue in Green",
      "🟡 Carol Clark 🌐 (Away) Back at two",
    ]);
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (2/2)");
    await waitFor(() => expect(service.requests()).toContain("GET /messages/unread-counts -> 200"));
  });

  it("signs the user out when the initial refresh fails, and leaves nothing behind", async () => {
    service.signIn(ALICE);
    service.service.control.forceResponse({ path: "/presence/all", status: 403, times: 1 });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const onLogout = vi.fn();

    renderMainWindow(onLogout);
    await waitFor(() => expect(onLogout).toHaveBeenCalledTimes(1));
    await settle(50);
    expect(errors).toHaveBeenCalledWith(
      "[MainWindow] Initial refresh failed, logging out:",
      expect.any(Error),
    );
    expect(service.requests()).not.toContain("GET /messages/unread-counts -> 200");
    expect(window.__im_cleanup__ ?? null).toBeNull();
    expect(page.host.listenerCount("host:close-requested")).toBe(0);
  });

  it("asks again after a 503 on /buddies, with the reason in the banner, and goes on signed in", async () => {
    service.signIn(ALICE);
    service.service.control.forceResponse({ path: "/buddies", status: 503, times: 1 });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const onLogout = vi.fn();
    renderMainWindow(onLogout);
    await waitFor(() =>
      expect(screen.getByText("The server is having problems right now. Try again soon.")),
    );
    expect(screen.getByText("Loading…")).toBeTruthy();
    await shown();
    expect(
      screen.queryByText("The server is having problems right now. Try again soon."),
    ).toBeNull();
    expect(rowTexts()).toHaveLength(2);
    await waitFor(() => expect(service.service.control.sockets({ userId: ALICE })).toHaveLength(1));
    expect(service.requests().filter((line) => line.startsWith("GET /buddies "))).toEqual([
      "GET /buddies -> 503",
      "GET /buddies -> 200",
    ]);
    expect(onLogout).not.toHaveBeenCalled();
  });

  it("opens the re-authentication for a 401 on /buddies instead of signing out", async () => {
    service.signIn(ALICE);
    service.service.control.forceResponse({ path: "/buddies", status: 401, body: "bad token" });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const onLogout = vi.fn();
    renderMainWindow(onLogout);
    await waitFor(() => expect(screen.getByText("Reason: http 401 /buddies")).toBeTruthy());
    await settle(700);
    expect(onLogout).not.toHaveBeenCalled();
    expect(localStorage.getItem("im_token")).not.toBeNull();
    expect(service.service.control.sockets()).toHaveLength(0);
    expect(typeof window.__im_cleanup__).toBe("function");
  });

  it("waits for a service that is away at start-up, then shows the profile and the buddies", async () => {
    service.signIn(ALICE);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await service.service.control.stopListening();
    const onLogout = vi.fn();
    try {
      renderMainWindow(onLogout);
      await waitFor(() =>
        expect(
          screen.getByText(
            "Can’t connect to the server to fetch the buddy list. Check your network and try again.",
          ),
        ),
      );
    } finally {
      await service.service.control.startListening();
    }
    await shown();
    await waitFor(() => expect(screen.getByText("Alice Adams")).toBeTruthy());
    await waitFor(() => expect(service.service.control.sockets({ userId: ALICE })).toHaveLength(1));
    expect(onLogout).not.toHaveBeenCalled();
  });

  it("removes what it installed when the view goes away", async () => {
    service.signIn(ALICE);
    const removed = vi.spyOn(window, "removeEventListener");
    const view = renderMainWindow();
    await shown();
    await waitFor(() => expect(page.host.listenerCount("host:close-requested")).toBe(1));
    expect(typeof window.__im_cleanup__).toBe("function");

    view.unmount();
    expect(window.__im_cleanup__).toBeNull();
    expect(page.host.listenerCount("host:close-requested")).toBe(0);
    const names = removed.mock.calls.map(([name]) => name);
    for (const name of [
      "mousemove",
      "keydown",
      "mousedown",
      "touchstart",
      "beforeunload",
      "pagehide",
    ]) {
      expect(names).toContain(name);
    }
  });
});

describe("the unread counts at start-up", () => {
  it("replaces the stored counts with the service's and writes them to the file", async () => {
    writeSettings({ unreadCounts: { "9": 1 } });
    for (const body of ["one", "two", "three"]) {
      service.service.control.sendMessage({
        fromUserId: BOB,
        toUserId: ALICE,
        body,
        acknowledged: true,
      });
    }
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    await waitFor(() => expect(fileSettings(page).profile.unreadCounts).toEqual({ [BOB]: 3 }));
    expect(within(buddyRow("Bob Brown")).queryByTitle("Unread message")).toBeTruthy();
  });

  it("keeps the stored counts when the service reports none", async () => {
    writeSettings({ unreadCounts: { "3": 1 } });
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    await waitFor(() => expect(service.requests()).toContain("GET /messages/unread-counts -> 200"));
    await settle();
    expect(within(buddyRow("Carol Clark")).queryByTitle("Unread message")).toBeTruthy();
    expect(within(buddyRow("Bob Brown")).queryByTitle("Unread message")).toBeNull();
    expect(fileSettings(page).profile.unreadCounts).toEqual({ "3": 1 });
  });
});

describe("a settings file that cannot be read", () => {
  it("is never overwritten, not even by the start-up's write of the unread counts", async () => {
    page.host.fs.write(SETTINGS_FILE, '{"profile": {"language": "da"');
    page.host.fs.failWhen((call) => call.op === "readFileText" && call.path === SETTINGS_FILE);
    service.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const warnings = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    service.signIn(ALICE);

    renderMainWindow();
    await shown();
    await waitFor(() => expect(warnings).toHaveBeenCalled());
    await settle(50);
    expect(page.host.fs.read(SETTINGS_FILE)).toBe('{"profile": {"language": "da"');
    expect(errors.mock.calls.some(([first]) => first === "loadSettings failed")).toBe(true);
    // The counts still show; only the file is left alone.
    expect(within(buddyRow("Bob Brown")).queryByTitle("Unread message")).toBeTruthy();
  });
});

describe("the own name in the header", () => {
  const shownName = () => document.querySelector("[data-me-name]")?.textContent;
  const tileLetter = () => screen.getByTitle("Click to change picture").textContent;

  it.each([
    { what: "an empty name with the letter U", displayName: "", name: "", letter: "U" },
    { what: "a name with its first letter", displayName: "anna", name: "anna", letter: "A" },
  ])(
    "shows $what once the profile is loaded, and … before",
    async ({ displayName, name, letter }) => {
      const user = service.service.control.addUser({
        email: "nameless@example.com",
        password: "secret",
        displayName,
      });
      service.signIn(user.userId);
      service.service.control.delayRoute({ path: "/me", method: "GET", ms: 100, times: 1 });
      renderMainWindow();
      expect([shownName(), tileLetter()]).toEqual(["…", "…"]);
      await shown();
      expect([shownName(), tileLetter()]).toEqual([name, letter]);
    },
  );
});

describe("the layout's wiring", () => {
  it("opens the dialogs from the header, and closing the add-buddy dialog clears its field", async () => {
    service.service.control.addBuddyRequest(4, ALICE);
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    await waitFor(() => expect(service.requests()).toContain("GET /messages/unread-counts -> 200"));

    fireEvent.click(screen.getByRole("button", { name: "Add buddy" }));
    fireEvent.change(screen.getByPlaceholderText("483 921 774"), { target: { value: "12" } });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByPlaceholderText("483 921 774")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add buddy" }));
    expect(screen.getByPlaceholderText<HTMLInputElement>("483 921 774").value).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));

    const pendingButton = screen.getByRole("button", { name: "Pending requests" });
    expect(pendingButton.title).toBe("Pending requests (1)");
    fireEvent.click(pendingButton);
    expect(screen.getByText("Dave Davis")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await waitFor(() => expect(screen.getByText("No pending requests.")).toBeTruthy());
    await waitFor(() => expect(screen.getByRole("heading").textContent).toBe("Buddy list (3/3)"));
  });

  it("closes the dialog on top with Escape", async () => {
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    const dialogs = [
      { button: "Add buddy", open: () => screen.queryByPlaceholderText("483 921 774") },
      { button: "Pending requests", open: () => screen.queryByText("No pending requests.") },
      { button: "Settings", open: () => screen.queryByRole("dialog", { name: "Settings" }) },
    ];
    for (const dialog of dialogs) {
      fireEvent.click(screen.getByTitle(dialog.button));
      expect({ [dialog.button]: dialog.open() !== null }).toEqual({ [dialog.button]: true });
      fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
      expect({ [dialog.button]: dialog.open() }).toEqual({ [dialog.button]: null });
    }
  });

  it("keeps the search text while the list reloads", async () => {
    service.service.control.addBuddyRequest(4, ALICE);
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    fireEvent.change(screen.getByPlaceholderText("Search buddies…"), {
      target: { value: "carol" },
    });
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (1/2)");
    service.service.control.delayRoute({ path: "/buddies", ms: 100, times: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Pending requests" }));
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    await waitFor(() => expect(screen.getByText("Loading…")).toBeTruthy());
    await shown();
    expect(screen.getByPlaceholderText<HTMLInputElement>("Search buddies…").value).toBe("carol");
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (1/2)");
  });
});
