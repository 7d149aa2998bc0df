import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useEffect } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import {
  DEFAULT_SETTINGS,
  i18n,
  initI18n,
  installHostBackend,
  loadSettings,
  saveSettings,
  type Settings,
  TranslationProvider,
} from "../foundation";
import {
  createFakeHost,
  type FakeHost,
  installSoundRecorder,
  type SoundRecorder,
} from "../testing";
import { setHttpBaseForTests } from "../service/config";
import { MainRoot, setSignedInView, type SignedInViewProps } from "./MainRoot";

const FILE = "/home/user/.local/share/im.nuvik/Nuvik/settings.json";
const TOKEN = "aaa.bbb.ccc";

let host: FakeHost;
let sounds: SoundRecorder;

interface Mount {
  file: string | undefined;
  token: string | null;
}
let mounts: Mount[];

// Like the real main window: it loads the settings when it starts and saves its own copy whole.
function StandInMainWindow({ onLogout }: SignedInViewProps) {
  useEffect(() => {
    mounts.push({ file: host.fs.read(FILE), token: localStorage.getItem("im_token") });
    void loadSettings().then((settings) =>
      saveSettings({ ...settings, presence: { ...settings.presence, awayMessage: "Lunch" } }),
    );
  }, []);
  return (
    <main data-view="StandIn">
      <button type="button" onClick={onLogout}>
        out
      </button>
    </main>
  );
}

type Reply = { status: number; body: string } | Error;
interface SentRequest {
  path: string;
  body: unknown;
  lastEmail: string | null;
  file: string | undefined;
}

function stubService(replies: Record<string, Reply>): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const path = new URL(url).pathname;
      sent.push({
        path,
        body: JSON.parse(String(init.body)),
        lastEmail: localStorage.getItem("im_last_email"),
        file: host.fs.read(FILE),
      });
      const reply = replies[path] ?? { status: 404, body: "not found" };
      if (reply instanceof Error) throw reply;
      return new Response(reply.body, { status: reply.status });
    }),
  );
  return sent;
}

const tokenReply = { status: 200, body: JSON.stringify({ token: TOKEN }) };

beforeAll(() => {
  initI18n("en");
});

beforeEach(() => {
  mounts = [];
  host = createFakeHost({ windows: ["main", "chat-3", "group-x"] });
  installHostBackend(host.window("main"));
  sounds = installSoundRecorder();
  setHttpBaseForTests("http://service.test");
  setSignedInView(StandInMainWindow);
});

afterEach(() => {
  cleanup();
  setSignedInView(undefined);
  setHttpBaseForTests(undefined);
  installHostBackend(undefined);
  sounds.uninstall();
  vi.unstubAllGlobals();
  localStorage.clear();
});

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 5)));

async function showRoot() {
  const view = render(
    <TranslationProvider i18n={i18n}>
      <MainRoot />
    </TranslationProvider>,
  );
  await settle();
  return { view, user: userEvent.setup() };
}

const shownView = () => document.querySelector("main")?.dataset.view;
const field = (placeholder: string) => screen.getByPlaceholderText<HTMLInputElement>(placeholder);
const fileProfile = () => (JSON.parse(host.fs.read(FILE) ?? "null") as Settings).profile;

async function logIn(user: ReturnType<typeof userEvent.setup>, email: string, password: string) {
  await user.type(field("Email"), email);
  await user.type(field("Password"), password);
  await user.click(screen.getByRole("button", { name: "Log in" }));
  await settle();
}

describe("MainRoot at start", () => {
  it.each([
    { window: "main", token: null, view: "LoginScreen" },
    { window: "main", token: "", view: "LoginScreen" },
    { window: "main", token: TOKEN, view: "StandIn" },
    { window: "chat-3", token: null, view: "LoginScreen" },
    { window: "chat-3", token: TOKEN, view: undefined },
    { window: "group-x", token: TOKEN, view: undefined },
  ])("in $window with the token $token shows $view", async ({ window, token, view }) => {
    installHostBackend(host.window(window));
    if (token !== null) localStorage.setItem("im_token", token);
    const { view: rendered } = await showRoot();
    expect(shownView()).toBe(view);
    if (view === undefined) expect(rendered.container.innerHTML).toBe("");
    expect(mounts).toHaveLength(view === "StandIn" ? 1 : 0);
  });

  it("shows the placeholder main window until a view is registered", async () => {
    setSignedInView(undefined);
    localStorage.setItem("im_token", TOKEN);
    await showRoot();
    expect(shownView()).toBe("MainWindow");
  });

  it("does not follow a token that another window stores", async () => {
    await showRoot();
    act(() => {
      localStorage.setItem("im_token", TOKEN);
      window.dispatchEvent(new StorageEvent("storage", { key: "im_token", newValue: TOKEN }));
    });
    await settle();
    expect(shownView()).toBe("LoginScreen");
  });
});

describe("logging in", () => {
  it("stores the token and records the address before the main window starts", async () => {
    const sent = stubService({ "/auth/login": tokenReply });
    const { user } = await showRoot();
    await logIn(user, " alice@example.com ", "password");

    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({
      path: "/auth/login",
      body: { email: "alice@example.com", password: "password" },
      lastEmail: "alice@example.com",
      file: JSON.stringify(DEFAULT_SETTINGS, null, 2),
    });
    expect(shownView()).toBe("StandIn");
    expect(mounts).toHaveLength(1);
    expect(mounts[0]?.token).toBe(TOKEN);
    const atMount = JSON.parse(mounts[0]?.file ?? "null") as Settings;
    expect(atMount.profile.lastLoginEmail).toBe("alice@example.com");

    // The main window's own save keeps the recorded address.
    await settle();
    expect(fileProfile().lastLoginEmail).toBe("alice@example.com");
    expect((JSON.parse(host.fs.read(FILE) ?? "") as Settings).presence.awayMessage).toBe("Lunch");
    expect(localStorage.getItem("im_last_email")).toBe("alice@example.com");
  });

  it("keeps the sign-in screen until the address is written", async () => {
    stubService({ "/auth/login": tokenReply });
    const { user } = await showRoot();
    const write = host.fs.holdNext("writeFileText");
    await user.type(field("Email"), "alice@example.com");
    await user.type(field("Password"), "password");
    await user.click(screen.getByRole("button", { name: "Log in" }));
    await write.reached;
    await settle();
    expect(localStorage.getItem("im_token")).toBe(TOKEN);
    expect(shownView()).toBe("LoginScreen");
    expect(mounts).toHaveLength(0);
    write.release();
    await settle();
    expect(shownView()).toBe("StandIn");
    expect(fileProfile().lastLoginEmail).toBe("alice@example.com");
  });

  it("signs in also when the address cannot be written", async () => {
    stubService({ "/auth/login": tokenReply });
    const { user } = await showRoot();
    host.fs.failNext("writeFileText");
    await logIn(user, "alice@example.com", "password");
    expect(shownView()).toBe("StandIn");
    expect(localStorage.getItem("im_token")).toBe(TOKEN);
  });

  it.each([
    {
      title: "the service's own text for a wrong password",
      reply: { status: 401, body: "invalid email or password" },
      shown: "invalid email or password",
    },
    {
      title: "the network text when the service cannot be reached",
      reply: new TypeError("Failed to fetch"),
      shown: "Can’t connect to the server to log in. Check your network and try again.",
    },
    {
      title: "the server text for a failing service",
      reply: { status: 502, body: "" },
      shown: "The server is having problems right now. Try again soon.",
    },
  ])("shows $title and stays signed out", async ({ reply, shown }) => {
    stubService({ "/auth/login": reply });
    const { user } = await showRoot();
    await logIn(user, "alice@example.com", "nope");
    expect(screen.getByRole("alert").textContent).toBe(shown);
    expect(shownView()).toBe("LoginScreen");
    expect(localStorage.getItem("im_token")).toBeNull();
    expect(fileProfile().lastLoginEmail).toBe("");
  });

  it("takes a reply without a token for a failure", async () => {
    stubService({ "/auth/login": { status: 200, body: "{}" } });
    const { user } = await showRoot();
    await logIn(user, "alice@example.com", "password");
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(shownView()).toBe("LoginScreen");
    expect(localStorage.getItem("im_token")).toBeNull();
  });

  it("shows nothing after a log-in in a window other than main", async () => {
    installHostBackend(host.window("chat-3"));
    stubService({ "/auth/login": tokenReply });
    const { user, view } = await showRoot();
    await logIn(user, "alice@example.com", "password");
    expect(localStorage.getItem("im_token")).toBe(TOKEN);
    expect(view.container.innerHTML).toBe("");
    expect(mounts).toHaveLength(0);
    expect(host.fs.exists(FILE)).toBe(false);
  });
});

describe("creating an account", () => {
  it("stores the token, shows the main window and records no address", async () => {
    const sent = stubService({ "/auth/register": tokenReply });
    const { user } = await showRoot();
    await user.click(screen.getByRole("button", { name: "Have an invite?" }));
    await user.type(field("Email"), "new@example.com");
    await user.type(field("Password"), "pw");
    await user.type(field("Display name"), " New ");
    await user.type(field("Invite code"), "NUVIK-ONCE");
    await user.click(screen.getByRole("button", { name: "Create account" }));
    await settle();
    expect(sent.map((request) => request.body)).toEqual([
      { email: "new@example.com", password: "pw", displayName: "New", inviteCode: "NUVIK-ONCE" },
    ]);
    expect(shownView()).toBe("StandIn");
    expect(localStorage.getItem("im_token")).toBe(TOKEN);
    expect(fileProfile().lastLoginEmail).toBe("");
    expect(localStorage.getItem("im_last_email")).toBe("new@example.com");
  });

  it("shows the service's text for a wrong invite code", async () => {
    stubService({ "/auth/register": { status: 403, body: "invalid invite code" } });
    const { user } = await showRoot();
    await user.click(screen.getByRole("button", { name: "Have an invite?" }));
    await user.type(field("Email"), "new@example.com");
    await user.type(field("Password"), "pw");
    await user.type(field("Display name"), "New");
    await user.type(field("Invite code"), "WRONG");
    await user.click(screen.getByRole("button", { name: "Create account" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("invalid invite code");
    expect(shownView()).toBe("LoginScreen");
  });
});

describe("logging out", () => {
  it("clears the token and welcomes the user back on the sign-in screen", async () => {
    stubService({ "/auth/login": tokenReply });
    const { user } = await showRoot();
    await logIn(user, "alice@example.com", "password");
    await user.click(screen.getByRole("button", { name: "out" }));
    await settle();
    expect(localStorage.getItem("im_token")).toBeNull();
    expect(shownView()).toBe("LoginScreen");
    expect(screen.getByRole("heading").textContent).toBe("Welcome back");
    expect(field("Email").value).toBe("alice@example.com");
  });
});
