import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import {
  audioState,
  DEFAULT_SETTINGS,
  i18n,
  initI18n,
  installHostBackend,
  LOGO_URL,
  setActiveLanguage,
  type Settings,
  TranslationProvider,
} from "../foundation";
import {
  createFakeHost,
  type FakeHost,
  installSoundRecorder,
  pictureDataUrl,
  type SoundRecorder,
} from "../testing";
import type { LoginHandlers } from "./loginForm";
import { LoginScreen } from "./LoginScreen";

const FILE = "/home/user/.local/share/im.nuvik/Nuvik/settings.json";
const AVATAR = pictureDataUrl();

let host: FakeHost;
let sounds: SoundRecorder;

beforeAll(() => {
  initI18n("en");
});

beforeEach(() => {
  setActiveLanguage("en");
  host = createFakeHost();
  installHostBackend(host.window("main"));
  sounds = installSoundRecorder();
});

afterEach(() => {
  cleanup();
  installHostBackend(undefined);
  sounds.uninstall();
  localStorage.clear();
});

const writeProfile = (profile: object) =>
  host.fs.write(
    FILE,
    JSON.stringify({ ...DEFAULT_SETTINGS, profile: { ...DEFAULT_SETTINGS.profile, ...profile } }),
  );
const fileProfile = () => (JSON.parse(host.fs.read(FILE) ?? "null") as Settings).profile;

// Lets the file operations in flight finish (the fake host answers through microtasks).
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 5)));

async function showScreen() {
  const onLogin = vi.fn<LoginHandlers["onLogin"]>(async () => "token");
  const onRegister = vi.fn<LoginHandlers["onRegister"]>(async () => "token");
  const view = render(
    <TranslationProvider i18n={i18n}>
      <LoginScreen onLogin={onLogin} onRegister={onRegister} />
    </TranslationProvider>,
  );
  await settle();
  return { onLogin, onRegister, view, user: userEvent.setup() };
}

const field = (placeholder: string) => screen.getByPlaceholderText<HTMLInputElement>(placeholder);
const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });
const title = () => screen.getByRole("heading").textContent;
const queryButton = (name: string) => screen.queryByRole("button", { name });

describe("when the sign-in screen first shows", () => {
  it("offers a first login with nothing stored, creating the settings file", async () => {
    await showScreen();
    expect(title()).toBe("Log in");
    expect(screen.getByText("NU").getAttribute("aria-hidden")).toBe("true");
    expect(screen.queryByRole("img", { name: "Avatar" })).toBeNull();
    expect(button("Have an invite?")).toBeTruthy();
    expect(queryButton("Forget me")).toBeNull();
    expect(field("Email").value).toBe("");
    expect(screen.queryByPlaceholderText("Display name")).toBeNull();
    expect(host.fs.read(FILE)).toBe(JSON.stringify(DEFAULT_SETTINGS, null, 2));
    expect(localStorage.getItem("im_last_email")).toBeNull();
  });

  it("installs the audio unlock before it loads the settings", async () => {
    const hold = host.fs.holdNext("createDirectory");
    render(
      <TranslationProvider i18n={i18n}>
        <LoginScreen onLogin={vi.fn()} onRegister={vi.fn()} />
      </TranslationProvider>,
    );
    await hold.reached;
    expect(audioState().audioUnlockInstalled).toBe(true);
    expect(sounds.gestureHandlers().map((handler) => handler.type)).toEqual([
      "pointerdown",
      "keydown",
    ]);
    hold.release();
    await settle();
  });

  it("shows the logo at its size with the product name", async () => {
    await showScreen();
    const logo = screen.getByRole<HTMLImageElement>("img", { name: "Nuvik" });
    expect(logo.getAttribute("src")).toBe(LOGO_URL);
    expect([logo.style.width, logo.style.maxWidth, logo.style.marginBottom]).toEqual([
      "200px",
      "70%",
      "50px",
    ]);
  });

  it.each([
    {
      title: "the typed address",
      stored: "typed@x.dk",
      profile: {},
      email: "typed@x.dk",
    },
    {
      title: "the last signed-in address",
      stored: null,
      profile: { lastLoginEmail: "last@x.dk" },
      email: "last@x.dk",
    },
    {
      title: "the typed address over a different signed-in one",
      stored: "typed@x.dk",
      profile: { lastLoginEmail: "last@x.dk" },
      email: "typed@x.dk",
    },
  ])("welcomes back with $title", async ({ stored, profile, email }) => {
    if (stored) localStorage.setItem("im_last_email", stored);
    writeProfile(profile);
    await showScreen();
    expect(title()).toBe("Welcome back");
    expect(field("Email").value).toBe(email);
    expect(localStorage.getItem("im_last_email")).toBe(email);
    expect(button("Forget me")).toBeTruthy();
    expect(queryButton("Have an invite?")).toBeNull();
    expect(button("Log in")).toBeTruthy();
  });

  it("shows a cached avatar without a remembered address as a first login", async () => {
    writeProfile({ cachedAvatarDataUrl: AVATAR });
    await showScreen();
    expect(screen.getByRole<HTMLImageElement>("img", { name: "Avatar" }).src).toBe(AVATAR);
    expect(screen.queryByText("NU")).toBeNull();
    expect(title()).toBe("Log in");
    expect(button("Have an invite?")).toBeTruthy();
  });

  it("goes on with local storage alone when the settings cannot be loaded", async () => {
    writeProfile({ lastLoginEmail: "last@x.dk", cachedAvatarDataUrl: AVATAR });
    localStorage.setItem("im_last_email", "typed@x.dk");
    host.fs.failNext("createDirectory");
    await showScreen();
    expect(title()).toBe("Welcome back");
    expect(field("Email").value).toBe("typed@x.dk");
    expect(screen.getByText("NU")).toBeTruthy();
  });

  it("stops when the screen has gone away before the settings arrive", async () => {
    writeProfile({ lastLoginEmail: "last@x.dk" });
    const hold = host.fs.holdNext("readFileText");
    const errors = vi.spyOn(console, "error");
    const { view } = await showScreen();
    await hold.reached;
    view.unmount();
    hold.release();
    await settle();
    expect(localStorage.getItem("im_last_email")).toBeNull();
    expect(errors).not.toHaveBeenCalled();
  });
});

describe("the e-mail field", () => {
  it("stores every non-empty text, keeps the value when emptied, and is offered next time", async () => {
    const { user, view } = await showScreen();
    await user.type(field("Email"), "ab");
    expect(localStorage.getItem("im_last_email")).toBe("ab");
    await user.type(field("Email"), "c");
    expect(localStorage.getItem("im_last_email")).toBe("abc");
    await user.clear(field("Email"));
    expect(localStorage.getItem("im_last_email")).toBe("abc");
    view.unmount();

    await showScreen();
    expect(title()).toBe("Welcome back");
    expect(field("Email").value).toBe("abc");
  });
});

describe("the direction of the fields", () => {
  it("gives each field of free text the direction of the text typed, but not the password", async () => {
    const { user } = await showScreen();
    await user.click(button("Have an invite?"));
    const direction = (placeholder: string) => field(placeholder).getAttribute("dir");
    expect(["Email", "Password", "Display name", "Invite code"].map(direction)).toEqual([
      "auto",
      null,
      "auto",
      "auto",
    ]);
  });
});

describe("Forget me", () => {
  it("forgets the address and avatar everywhere and switches to creating an account", async () => {
    localStorage.setItem("im_last_email", "typed@x.dk");
    writeProfile({
      lastLoginEmail: "last@x.dk",
      cachedAvatarDataUrl: AVATAR,
      language: "da",
    });
    const { user } = await showScreen();
    await user.type(field("Password"), "secret");
    await user.click(button("Forget me"));
    await settle();

    expect(localStorage.getItem("im_last_email")).toBeNull();
    expect(fileProfile()).toEqual({ ...DEFAULT_SETTINGS.profile, language: "da" });
    expect(screen.getByText("NU")).toBeTruthy();
    expect(field("Email").value).toBe("");
    expect(field("Password").value).toBe("secret");
    expect(title()).toBe("Create account");
    expect(button("Back to login")).toBeTruthy();
    expect(queryButton("Forget me")).toBeNull();
    expect(field("Invite code")).toBeTruthy();
  });

  it("clears the screen also when the settings cannot be written", async () => {
    localStorage.setItem("im_last_email", "typed@x.dk");
    const { user } = await showScreen();
    host.fs.failWhen((call) => call.op === "writeFileText");
    await user.click(button("Forget me"));
    await settle();
    expect(field("Email").value).toBe("");
    expect(button("Back to login")).toBeTruthy();
  });
});

describe("the mode switch", () => {
  it("switches modes without submitting or clearing anything", async () => {
    const { user, onLogin, onRegister } = await showScreen();
    await user.type(field("Email"), "a@b.dk");
    fireEvent.submit(button("Log in").form as HTMLFormElement);
    await settle();
    expect(screen.getByRole("status").textContent).toBe("Please enter email and password.");

    await user.click(button("Have an invite?"));
    expect(title()).toBe("Create account");
    expect(button("Create account")).toBeTruthy();
    await user.type(field("Display name"), "Ann");
    await user.type(field("Invite code"), "NUVIK-ONCE");
    fireEvent.submit(button("Create account").form as HTMLFormElement);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Please fill all fields to register.");

    await user.click(button("Back to login"));
    expect(title()).toBe("Log in");
    expect(screen.queryByPlaceholderText("Display name")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Please enter email and password.");
    expect(screen.getByRole("alert").textContent).toBe("Please fill all fields to register.");
    await user.click(button("Have an invite?"));
    expect(field("Email").value).toBe("a@b.dk");
    expect(field("Display name").value).toBe("Ann");
    expect(field("Invite code").value).toBe("NUVIK-ONCE");
    expect(onLogin).not.toHaveBeenCalled();
    expect(onRegister).not.toHaveBeenCalled();
  });
});

describe("the submit button", () => {
  it.each([
    { mode: "login", typed: {}, enabled: false },
    { mode: "login", typed: { Email: "a@b.dk" }, enabled: false },
    { mode: "login", typed: { Email: "   ", Password: "pw" }, enabled: false },
    { mode: "login", typed: { Email: "a@b.dk", Password: " " }, enabled: true },
    { mode: "register", typed: { Email: "a@b.dk", Password: "pw" }, enabled: false },
    {
      mode: "register",
      typed: { Email: "a@b.dk", Password: "pw", "Display name": "Ann", "Invite code": " " },
      enabled: false,
    },
    {
      mode: "register",
      typed: { Email: "a@b.dk", Password: "pw", "Display name": " ", "Invite code": "X" },
      enabled: false,
    },
    {
      mode: "register",
      typed: { Email: " ", Password: "pw", "Display name": "Ann", "Invite code": "X" },
      enabled: false,
    },
    {
      mode: "register",
      typed: { Email: "a@b.dk", Password: "pw", "Display name": "Ann", "Invite code": "X" },
      enabled: true,
    },
  ])("in $mode mode with $typed is enabled: $enabled", async ({ mode, typed, enabled }) => {
    const { user } = await showScreen();
    if (mode === "register") await user.click(button("Have an invite?"));
    for (const [placeholder, text] of Object.entries(typed)) {
      await user.type(field(placeholder), text);
    }
    const label = mode === "login" ? "Log in" : "Create account";
    expect(button(label).disabled).toBe(!enabled);
  });

  it("submits with Enter in a field, sending the trimmed address and the password as typed", async () => {
    const { user, onLogin } = await showScreen();
    await user.type(field("Email"), "  a@b.dk ");
    await user.type(field("Password"), " pw {Enter}");
    expect(onLogin).toHaveBeenCalledExactlyOnceWith("a@b.dk", " pw ");
  });

  it("sends the register fields trimmed and writes no settings", async () => {
    const { user, onRegister } = await showScreen();
    const before = host.fs.history.length;
    await user.click(button("Have an invite?"));
    await user.type(field("Email"), "new@x.dk ");
    await user.type(field("Password"), "pw");
    await user.type(field("Display name"), " Ann ");
    await user.type(field("Invite code"), " nuvik-invite");
    await user.click(button("Create account"));
    await settle();
    expect(onRegister).toHaveBeenCalledExactlyOnceWith("new@x.dk", "pw", "Ann", "nuvik-invite");
    expect(host.fs.history.slice(before)).toEqual([]);
  });
});

describe("a failed submission", () => {
  it.each([
    {
      mode: "login",
      failure: new Error("invalid email or password"),
      shown: "invalid email or password",
    },
    {
      mode: "login",
      failure: new TypeError("Failed to fetch"),
      shown: "Can’t connect to the server to log in. Check your network and try again.",
    },
    {
      mode: "register",
      failure: new Error("invalid invite code"),
      shown: "invalid invite code",
    },
    {
      mode: "register",
      failure: new TypeError("Load failed"),
      shown: "Can’t connect to the server to create an account. Check your network and try again.",
    },
  ])("in $mode mode shows $shown and keeps the form", async ({ mode, failure, shown }) => {
    const { user, onLogin, onRegister } = await showScreen();
    onLogin.mockRejectedValue(failure);
    onRegister.mockRejectedValue(failure);
    if (mode === "register") await user.click(button("Have an invite?"));
    await user.type(field("Email"), "a@b.dk");
    await user.type(field("Password"), "wrong");
    if (mode === "register") {
      await user.type(field("Display name"), "Ann");
      await user.type(field("Invite code"), "X");
    }
    await user.click(button(mode === "login" ? "Log in" : "Create account"));
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect(field("Email").value).toBe("a@b.dk");
    expect(field("Password").value).toBe("wrong");
    expect(title()).toBe(mode === "login" ? "Log in" : "Create account");
  });

  it("clears the error when submitting again, keeps the notice, and sends each submission", async () => {
    const { user, onLogin } = await showScreen();
    fireEvent.submit(button("Log in").form as HTMLFormElement);
    await settle();
    let answer: (value: unknown) => void = () => undefined;
    onLogin
      .mockRejectedValueOnce(new Error("invalid email or password"))
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await user.type(field("Email"), "a@b.dk");
    await user.type(field("Password"), "pw");
    await user.click(button("Log in"));
    await screen.findByRole("alert");
    await user.click(button("Log in"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Please enter email and password.");
    // No busy state: the fields and the button stay usable while a request runs.
    expect(button("Log in").disabled).toBe(false);
    await user.click(button("Log in"));
    expect(onLogin).toHaveBeenCalledTimes(3);
    answer("token");
    await settle();
  });

  it("keeps a shown error in its language while the labels follow a switch", async () => {
    const { user, onLogin } = await showScreen();
    onLogin.mockRejectedValue(new TypeError("Failed to fetch"));
    await user.type(field("Email"), "a@b.dk");
    await user.type(field("Password"), "pw");
    await user.click(button("Log in"));
    await screen.findByRole("alert");
    act(() => setActiveLanguage("da"));
    expect(button("Log ind")).toBeTruthy();
    expect(button("Har du en invite?")).toBeTruthy();
    expect(field("Adgangskode")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(
      "Can’t connect to the server to log in. Check your network and try again.",
    );
  });
});

describe("the screen in Danish", () => {
  it("shows the Danish texts and error", async () => {
    setActiveLanguage("da");
    localStorage.setItem("im_last_email", "a@b.dk");
    const { user, onLogin } = await showScreen();
    expect(title()).toBe("Velkommen tilbage");
    expect(button("Glem mig")).toBeTruthy();
    onLogin.mockRejectedValue(new TypeError("Failed to fetch"));
    await user.type(field("Adgangskode"), "pw");
    await user.click(button("Log ind"));
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe(
        "Kan ikke forbinde til serveren for at logge ind. Tjek netværk og prøv igen.",
      ),
    );
  });
});

describe("the look", () => {
  const rgb = (hex: string) => {
    const n = Number.parseInt(hex.slice(1), 16);
    return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
  };

  it("uses the colours and sizes of the design", async () => {
    localStorage.setItem("im_last_email", "a@b.dk");
    const { user, onLogin } = await showScreen();
    onLogin.mockRejectedValue(new Error("invalid email or password"));
    fireEvent.submit(button("Log in").form as HTMLFormElement);
    await user.type(field("Password"), "pw");
    await user.click(button("Log in"));
    await screen.findByRole("alert");

    const page = document.querySelector<HTMLElement>('[data-view="LoginScreen"]');
    const card = screen.getByRole("heading").closest("section");
    const tile = screen.getByText("NU").parentElement;
    const style = (element: Element | null | undefined) => (element as HTMLElement).style;
    expect(style(page).background).toBe(rgb("#f0f4ff"));
    expect(style(card)).toMatchObject({
      border: `1px solid ${rgb("#cfd8ea")}`,
      borderRadius: "10px",
      padding: "16px",
    });
    expect(style(card).background).toContain(rgb("#f7fbff"));
    expect(style(tile)).toMatchObject({
      width: "40px",
      height: "40px",
      borderRadius: "8px",
      border: `2px solid ${rgb("#8bbaff")}`,
    });
    expect(style(screen.getByText("NU"))).toMatchObject({
      fontSize: "12px",
      fontWeight: "bold",
      color: rgb("#4f6da8"),
    });
    expect(style(field("Email"))).toMatchObject({
      borderRadius: "8px",
      border: `1px solid ${rgb("#cfd8ea")}`,
    });
    expect(style(screen.getByRole("alert"))).toMatchObject({
      background: rgb("#ffecec"),
      border: `1px solid ${rgb("#ffb3b3")}`,
      color: rgb("#8b0000"),
    });
    expect(style(screen.getByRole("status"))).toMatchObject({
      background: rgb("#b3dcec"),
      border: `1px solid ${rgb("#b3dfff")}`,
      color: rgb("#00208b"),
    });
    expect(style(button("Log in"))).toMatchObject({
      background: rgb("#2a7afe"),
      color: rgb("#ffffff"),
      borderRadius: "9999px",
    });
    expect(style(button("Forget me"))).toMatchObject({
      textDecoration: "underline",
      color: rgb("#375c9b"),
    });
    expect(style(button("Forget me").parentElement).justifyContent).toBe("flex-end");
    expect(style(field("Email").form).gap).toBe("10px");
    expect(field("Email").form?.getAttribute("autocomplete")).toBe("off");
    expect(field("Email").type).toBe("email");
    expect(field("Password").type).toBe("password");

    await user.click(button("Forget me"));
    await settle();
    expect(style(button("Back to login"))).toMatchObject({
      background: rgb("#ffffff"),
      border: `1px solid ${rgb("#cfd8ea")}`,
      color: rgb("#375c9b"),
      borderRadius: "9999px",
    });
  });
});
