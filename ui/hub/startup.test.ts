import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { activeLanguage, DEFAULT_SETTINGS, type Settings, setActiveLanguage } from "../foundation";
import { openTestPage, pictureDataUrl, SETTINGS_FILE, type TestPage } from "../testing";
import { renderHub } from "./testSupport";
import { applyStoredSettings, autoAwayMinutesOf } from "./startup";

let page: TestPage;
beforeEach(() => {
  page = openTestPage();
});
afterEach(() => {
  cleanup();
  setActiveLanguage("en");
  page.close();
});

const AVATAR = pictureDataUrl();
const settings = (presence: object = {}, profile: object = {}): Settings =>
  ({
    ...DEFAULT_SETTINGS,
    presence: { ...DEFAULT_SETTINGS.presence, ...presence },
    profile: { ...DEFAULT_SETTINGS.profile, ...profile },
  }) as Settings;

function applied(stored: Settings) {
  const { hub } = renderHub();
  act(() => applyStoredSettings(hub(), stored));
  return hub();
}

describe("the stored language", () => {
  it.each([
    ["da-DK", "da"],
    ["DA", "da"],
    ["fr", "en"],
  ])("%s switches the interface to %s and stores it", (stored, expected) => {
    setActiveLanguage(expected === "da" ? "en" : "da");
    const hub = applied(settings({}, { language: ` ${stored} ` }));
    expect([hub.view.language, activeLanguage(), localStorage.getItem("im_lang")]).toEqual([
      expected,
      expected,
      expected,
    ]);
  });

  it("leaves the language as it was when none is stored", () => {
    setActiveLanguage("da");
    const hub = renderHub().hub;
    act(() => applyStoredSettings(hub(), settings({}, { language: "  " })));
    expect([hub().view.language, activeLanguage(), localStorage.getItem("im_lang")]).toEqual([
      "da",
      "da",
      null,
    ]);
  });
});

describe("the auto-away time", () => {
  it.each([
    [5, 5],
    [1, 1],
    [0, 5],
    [-2, 5],
    ["10", 5],
    [Number.NaN, 5],
    [Number.POSITIVE_INFINITY, 5],
    [undefined, 5],
  ])("autoAwayMinutes %s counts as %s", (value, minutes) => {
    expect(autoAwayMinutesOf(value)).toBe(minutes);
    expect(applied(settings({ autoAwayMinutes: value })).status.inspect().autoAwayMs).toBe(
      minutes * 60_000,
    );
  });
});

describe("the stored status", () => {
  it.each([
    { stored: "busy", status: "busy", effective: "busy", note: "Busy" },
    { stored: "away", status: "away", effective: "away", note: "AFK" },
    { stored: "online", status: "online", effective: "online", note: "" },
    { stored: "", status: "auto", effective: "online", note: "" },
    { stored: "invisible", status: "invisible", effective: "online", note: "" },
  ])("$stored gives $status, in effect $effective", ({ stored, status, effective, note }) => {
    const hub = applied(settings({ defaultStatus: stored }));
    expect([hub.view.status, hub.status.inspect().chosen]).toEqual([status, status]);
    expect([hub.view.effectiveStatus, hub.status.inspect().effective]).toEqual([
      effective,
      effective,
    ]);
    expect([hub.view.statusNote, hub.status.inspect().note]).toEqual([note, note]);
  });
});

describe("the other stored values", () => {
  it("take the away message, now playing, cached avatar and unread counts", () => {
    const hub = applied(
      settings(
        { awayMessage: "Out" },
        {
          nowPlayingText: "Song",
          cachedAvatarDataUrl: AVATAR,
          unreadCounts: { "9": 1 },
        },
      ),
    );
    expect(hub.view.awayMessage).toBe("Out");
    expect([hub.view.nowPlayingText, hub.status.inspect().nowPlaying]).toEqual(["Song", "Song"]);
    expect(hub.view.avatarSrc).toBe(AVATAR);
    expect(hub.view.unreadCounts).toEqual({ "9": 1 });
  });

  it("fall back for values of the wrong kind", () => {
    const hub = applied(
      settings(
        { awayMessage: null },
        { nowPlayingText: 7, cachedAvatarDataUrl: "javascript:alert(1)", unreadCounts: [3] },
      ),
    );
    expect([hub.view.awayMessage, hub.view.nowPlayingText, hub.view.avatarSrc]).toEqual([
      "",
      "7",
      "",
    ]);
    expect(hub.view.unreadCounts).toEqual({});
  });

  it("show no cached avatar too large to decode", () => {
    const hub = applied(settings({}, { cachedAvatarDataUrl: pictureDataUrl(5000, 5000) }));
    expect(hub.view.avatarSrc).toBe("");
  });
});

describe("a failure while applying the settings", () => {
  it("is logged and the start-up goes on", async () => {
    const { runStartup } = await import("./startup");
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    page.host.failOperation("createDirectory");
    const { hub } = renderHub();
    let mounted = true;
    const started = runStartup(hub(), () => mounted);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    mounted = false;
    await act(() => started);
    expect(error).toHaveBeenCalledWith("loadSettings failed", expect.any(Error));
    expect(hub().settings.isTrusted()).toBe(false);
    expect(hub().settings.current()).toEqual(DEFAULT_SETTINGS);
  });
});

describe("a settings save while the stored chat history is migrated", () => {
  it("writes the file's own values, never the defaults over them", async () => {
    const { runStartup } = await import("./startup");
    const stored = settings({}, { nowPlayingText: "kept song", unreadCounts: { 2: 5 } });
    page.host.fs.mkdir(SETTINGS_FILE.slice(0, SETTINGS_FILE.lastIndexOf("/")));
    page.host.fs.write(SETTINGS_FILE, JSON.stringify(stored));
    const { hub } = renderHub();
    let release: (value: Settings) => void = () => undefined;
    vi.spyOn(hub().history, "migrateProfileChatHistory").mockImplementation(
      (loaded) =>
        new Promise<Settings>((resolve) => {
          release = () => resolve(loaded);
        }),
    );
    let mounted = true;
    const started = runStartup(hub(), () => mounted);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    // What a read mark from a chat window does meanwhile.
    await act(() => hub().settings.saveNow());
    const written = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "{}") as Settings;
    expect(written.profile.nowPlayingText).toBe("kept song");
    expect(written.profile.unreadCounts).toEqual({ 2: 5 });
    release(stored);
    mounted = false;
    await act(() => started);
  });
});
