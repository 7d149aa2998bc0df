import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { initI18n, setActiveLanguage } from "../foundation";
import {
  canSubmit,
  EMPTY_FIELDS,
  type LoginFields,
  type LoginHandlers,
  type LoginMode,
  prepareSubmission,
  submitLabelKey,
  submitLoginForm,
  switchLabelKey,
  titleKey,
} from "./loginForm";

const fields = (changes: Partial<LoginFields>): LoginFields => ({ ...EMPTY_FIELDS, ...changes });
const full = fields({ email: "a@b.dk", password: "pw", displayName: "Ann", inviteCode: "X" });

beforeAll(() => {
  initI18n("en");
});
beforeEach(() => setActiveLanguage("en"));

describe("prepareSubmission and canSubmit", () => {
  it.each<[LoginMode, Partial<LoginFields>, ReturnType<typeof prepareSubmission>]>([
    ["login", {}, { kind: "notice", key: "auth.pleaseEnterEmailAndPassword" }],
    ["login", { email: "a@b.dk" }, { kind: "notice", key: "auth.pleaseEnterEmailAndPassword" }],
    ["login", { password: "pw" }, { kind: "notice", key: "auth.pleaseEnterEmailAndPassword" }],
    [
      "login",
      { email: "   ", password: "pw" },
      { kind: "notice", key: "auth.pleaseEnterEmailAndPassword" },
    ],
    // A password of blanks is a password.
    [
      "login",
      { email: "a@b.dk", password: "  " },
      { kind: "login", email: "a@b.dk", password: "  " },
    ],
    [
      "login",
      { email: "  a@b.dk\t", password: " pw ", displayName: "", inviteCode: "" },
      { kind: "login", email: "a@b.dk", password: " pw " },
    ],
    ["register", { ...full, email: " " }, { kind: "error", key: "auth.pleaseFillAllFields" }],
    ["register", { ...full, password: "" }, { kind: "error", key: "auth.pleaseFillAllFields" }],
    [
      "register",
      { ...full, displayName: "  " },
      { kind: "error", key: "auth.pleaseFillAllFields" },
    ],
    ["register", { ...full, inviteCode: "\n" }, { kind: "error", key: "auth.pleaseFillAllFields" }],
    [
      "register",
      { email: " a@b.dk ", password: " pw ", displayName: " Ann ", inviteCode: " NUVIK-ONCE " },
      {
        kind: "register",
        email: "a@b.dk",
        password: " pw ",
        displayName: "Ann",
        inviteCode: "NUVIK-ONCE",
      },
    ],
  ])("%s with %j gives %j", (mode, changes, expected) => {
    expect(prepareSubmission(mode, fields(changes))).toEqual(expected);
    expect(canSubmit(mode, fields(changes))).toBe(expected.kind === mode);
  });

  it("ignores the register fields in login mode", () => {
    expect(canSubmit("login", fields({ email: "a@b.dk", password: "pw" }))).toBe(true);
    expect(canSubmit("register", fields({ email: "a@b.dk", password: "pw" }))).toBe(false);
  });
});

describe("labels", () => {
  it.each<[LoginMode, boolean, string, string, string]>([
    ["login", false, "common.login", "common.login", "auth.needInvite"],
    ["login", true, "auth.welcomeBack", "common.login", "auth.needInvite"],
    ["register", false, "auth.createAccount", "auth.createAccount", "auth.backToLogin"],
    ["register", true, "auth.createAccount", "auth.createAccount", "auth.backToLogin"],
  ])(
    "%s, remembered %s: title %s, button %s, switch %s",
    (mode, remembered, title, submit, next) => {
      expect(titleKey(mode, remembered)).toBe(title);
      expect(submitLabelKey(mode)).toBe(submit);
      expect(switchLabelKey(mode)).toBe(next);
    },
  );
});

describe("submitLoginForm", () => {
  const handlers = () => ({
    onLogin: vi.fn<LoginHandlers["onLogin"]>(async () => "token"),
    onRegister: vi.fn<LoginHandlers["onRegister"]>(async () => "token"),
  });

  it("sends the trimmed address and the password as typed, to the mode's handler", async () => {
    const login = handlers();
    const input = fields({
      email: " a@b.dk ",
      password: " pw ",
      displayName: "x",
      inviteCode: "y",
    });
    expect(await submitLoginForm("login", input, login)).toEqual({ signedIn: true });
    expect(login.onLogin).toHaveBeenCalledExactlyOnceWith("a@b.dk", " pw ");
    expect(login.onRegister).not.toHaveBeenCalled();

    const register = handlers();
    expect(await submitLoginForm("register", input, register)).toEqual({ signedIn: true });
    expect(register.onRegister).toHaveBeenCalledExactlyOnceWith("a@b.dk", " pw ", "x", "y");
    expect(register.onLogin).not.toHaveBeenCalled();
  });

  it.each<[LoginMode, string, { notice: string } | { error: string }]>([
    ["login", "en", { notice: "Please enter email and password." }],
    ["login", "da", { notice: "Indtast email og adgangskode." }],
    ["register", "en", { error: "Please fill all fields to register." }],
    ["register", "da", { error: "Udfyld alle felter for at oprette en konto." }],
  ])("%s with empty fields in %s sends nothing and gives %j", async (mode, language, expected) => {
    setActiveLanguage(language === "da" ? "da" : "en");
    const calls = handlers();
    expect(await submitLoginForm(mode, EMPTY_FIELDS, calls)).toEqual(expected);
    expect(calls.onLogin).not.toHaveBeenCalled();
    expect(calls.onRegister).not.toHaveBeenCalled();
  });

  it.each<[LoginMode, string, string]>([
    ["login", "invalid email or password", "invalid email or password"],
    ["register", "invalid invite code", "invalid invite code"],
    [
      "login",
      "Failed to fetch",
      "Can’t connect to the server to log in. Check your network and try again.",
    ],
    [
      "register",
      "Load failed",
      "Can’t connect to the server to create an account. Check your network and try again.",
    ],
    ["login", "503 maintenance", "The server is having problems right now. Try again soon."],
    ["register", "", "Something went wrong while trying to create an account. Try again."],
  ])("%s failing with %j shows %j", async (mode, message, expected) => {
    const calls = handlers();
    const fail = async () => {
      throw new Error(message);
    };
    calls.onLogin.mockImplementation(fail);
    calls.onRegister.mockImplementation(fail);
    expect(await submitLoginForm(mode, full, calls)).toEqual({ error: expected });
  });
});
