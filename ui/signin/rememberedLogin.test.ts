import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, installHostBackend, type Settings } from "../foundation";
import { createFakeHost, type FakeHost, pictureDataUrl } from "../testing";
import {
  forgetRememberedLogin,
  loadRememberedLogin,
  recordLastLoginEmail,
  storeLastEmail,
} from "./rememberedLogin";

const FILE = "/home/user/.local/share/im.nuvik/Nuvik/settings.json";
const AVATAR = pictureDataUrl();

let host: FakeHost;

beforeEach(() => {
  host = createFakeHost();
  installHostBackend(host.window("main"));
});

afterEach(() => {
  installHostBackend(undefined);
  localStorage.clear();
});

const withProfile = (profile: object): Settings => ({
  ...DEFAULT_SETTINGS,
  profile: { ...DEFAULT_SETTINGS.profile, ...profile },
});
const writeProfile = (profile: object) =>
  host.fs.write(FILE, JSON.stringify(withProfile(profile), null, 2));
const fileProfile = () => (JSON.parse(host.fs.read(FILE) ?? "null") as Settings).profile;

const failStorage = (method: "getItem" | "setItem" | "removeItem") =>
  vi.spyOn(Storage.prototype, method).mockImplementation(() => {
    throw new Error("storage refused");
  });

describe("loadRememberedLogin", () => {
  it.each([
    { title: "nothing stored", stored: null, profile: {}, expected: { email: "", avatar: "" } },
    {
      title: "the typed address",
      stored: "typed@x.dk",
      profile: {},
      expected: { email: "typed@x.dk", avatar: "" },
    },
    {
      title: "the last signed-in address",
      stored: null,
      profile: { lastLoginEmail: "last@x.dk" },
      expected: { email: "last@x.dk", avatar: "" },
    },
    {
      title: "the typed address over the signed-in one",
      stored: "typed@x.dk",
      profile: { lastLoginEmail: "last@x.dk", cachedAvatarDataUrl: AVATAR },
      expected: { email: "typed@x.dk", avatar: AVATAR },
    },
    {
      title: "an empty stored value as none",
      stored: "",
      profile: { lastLoginEmail: "last@x.dk" },
      expected: { email: "last@x.dk", avatar: "" },
    },
    {
      title: "the avatar alone",
      stored: null,
      profile: { cachedAvatarDataUrl: AVATAR },
      expected: { email: "", avatar: AVATAR },
    },
    {
      title: "the avatar cached from a reply of no image type, as what its bytes are",
      stored: null,
      profile: {
        cachedAvatarDataUrl: AVATAR.replace("data:image/png", "data:application/octet-stream"),
      },
      expected: { email: "", avatar: AVATAR },
    },
    {
      title: "no avatar for a cached picture too large to decode",
      stored: null,
      profile: { cachedAvatarDataUrl: pictureDataUrl(5000, 5000) },
      expected: { email: "", avatar: "" },
    },
    {
      title: "values of another type as empty",
      stored: null,
      profile: { lastLoginEmail: 7, cachedAvatarDataUrl: { a: 1 } },
      expected: { email: "", avatar: "" },
    },
  ])("offers $title", async ({ stored, profile, expected }) => {
    if (stored !== null) localStorage.setItem("im_last_email", stored);
    writeProfile(profile);
    expect(await loadRememberedLogin()).toEqual(expected);
  });

  it("creates the settings file with the defaults on a fresh home", async () => {
    expect(await loadRememberedLogin()).toEqual({ email: "", avatar: "" });
    expect(host.fs.read(FILE)).toBe(JSON.stringify(DEFAULT_SETTINGS, null, 2));
  });

  it("takes the signed-in address when local storage cannot be read", async () => {
    writeProfile({ lastLoginEmail: "last@x.dk" });
    failStorage("getItem");
    expect(await loadRememberedLogin()).toEqual({ email: "last@x.dk", avatar: "" });
  });

  it.each([
    { stored: "typed@x.dk", expected: { email: "typed@x.dk", avatar: "" } },
    { stored: null, expected: { email: "", avatar: "" } },
  ])("uses local storage alone when the settings fail ($stored)", async ({ stored, expected }) => {
    if (stored !== null) localStorage.setItem("im_last_email", stored);
    host.fs.failNext("createDirectory");
    expect(await loadRememberedLogin()).toEqual(expected);
  });

  it("gives nothing when neither the settings nor local storage can be read", async () => {
    host.fs.failNext("createDirectory");
    failStorage("getItem");
    expect(await loadRememberedLogin()).toBeUndefined();
  });

  it("uses local storage alone in a window without file grants", async () => {
    installHostBackend(createFakeHost({ fs: host.fs, windows: ["chat-4"] }).window("chat-4"));
    writeProfile({ lastLoginEmail: "last@x.dk" });
    localStorage.setItem("im_last_email", "typed@x.dk");
    expect(await loadRememberedLogin()).toEqual({ email: "typed@x.dk", avatar: "" });
  });
});

describe("storeLastEmail", () => {
  it("stores a non-empty text as it is and leaves the value for an empty one", () => {
    storeLastEmail(" a@b.dk");
    expect(localStorage.getItem("im_last_email")).toBe(" a@b.dk");
    storeLastEmail("");
    expect(localStorage.getItem("im_last_email")).toBe(" a@b.dk");
  });

  it("ignores a failing write", () => {
    failStorage("setItem");
    expect(() => storeLastEmail("a@b.dk")).not.toThrow();
  });
});

describe("recordLastLoginEmail", () => {
  it("writes the address into the file, keeping everything else", async () => {
    host.fs.write(
      FILE,
      JSON.stringify({
        presence: { awayMessage: "Out", foo: 1 },
        profile: { language: "da", lastLoginEmail: "old@x.dk", unreadCounts: { "3": 2 } },
      }),
    );
    await recordLastLoginEmail("new@x.dk");
    const saved = JSON.parse(host.fs.read(FILE) ?? "") as Settings;
    expect(saved.profile).toEqual({
      ...DEFAULT_SETTINGS.profile,
      language: "da",
      lastLoginEmail: "new@x.dk",
      unreadCounts: { "3": 2 },
    });
    expect(saved.presence).toEqual({ ...DEFAULT_SETTINGS.presence, awayMessage: "Out", foo: 1 });
  });

  // The main window moves it into the history files once signed in; the sign-in comes first.
  it("keeps an older version's chat history in the file", async () => {
    const chatHistory = { "2": [{ id: "m1", dir: "in", body: "hi", ts: 1 }] };
    writeProfile({ chatHistory });
    await recordLastLoginEmail("new@x.dk");
    expect(fileProfile()).toEqual({
      ...DEFAULT_SETTINGS.profile,
      lastLoginEmail: "new@x.dk",
      chatHistory,
    });
  });

  it.each(["createDirectory", "fileExists", "readFileText", "writeFileText"] as const)(
    "resolves when %s fails",
    async (op) => {
      writeProfile({});
      host.fs.failWhen((call) => call.op === op);
      await expect(recordLastLoginEmail("a@b.dk")).resolves.toBeUndefined();
    },
  );
});

describe("forgetRememberedLogin", () => {
  it("removes the typed address and empties both fields of the file", async () => {
    localStorage.setItem("im_last_email", "typed@x.dk");
    writeProfile({
      lastLoginEmail: "last@x.dk",
      cachedAvatarDataUrl: AVATAR,
      nowPlayingText: "song",
    });
    await forgetRememberedLogin();
    expect(localStorage.getItem("im_last_email")).toBeNull();
    expect(fileProfile()).toEqual({ ...DEFAULT_SETTINGS.profile, nowPlayingText: "song" });
  });

  it("still removes the typed address when the settings cannot be written", async () => {
    localStorage.setItem("im_last_email", "typed@x.dk");
    host.fs.failWhen(() => true);
    await expect(forgetRememberedLogin()).resolves.toBeUndefined();
    expect(localStorage.getItem("im_last_email")).toBeNull();
  });

  it("still writes the file when local storage refuses", async () => {
    writeProfile({ lastLoginEmail: "last@x.dk" });
    failStorage("removeItem");
    await forgetRememberedLogin();
    expect(fileProfile().lastLoginEmail).toBe("");
  });
});
