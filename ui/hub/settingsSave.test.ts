import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type Settings } from "../foundation";
import { loadSettingsChecked, type MainWindowHub, mergeSessionChanges } from "../hubCore";
import { installPageWatchers } from "./startup";
import { teardown } from "./teardown";
import { fileSettings, openTestPage, SETTINGS_FILE, settle, type TestPage } from "../testing";
import { renderHub } from "./testSupport";

let page: TestPage;

beforeEach(() => {
  page = openTestPage();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

const withProfile = (profile: object, base: Settings = DEFAULT_SETTINGS): Settings => ({
  ...base,
  profile: { ...base.profile, ...profile },
});
const fileText = () => page.host.fs.read(SETTINGS_FILE);

// A hub whose settings were loaded from the file.
function loadedHub(settings: Settings = DEFAULT_SETTINGS): MainWindowHub {
  const hub = renderHub().hub();
  hub.settings.takeFile(settings, true);
  return hub;
}

describe("loadSettingsChecked", () => {
  it.each([
    { title: "no file: created with the defaults", text: undefined, trusted: true },
    { title: "a file with settings", text: '{"presence": {"awayMessage": "Out"}}', trusted: true },
    { title: "a file that holds only the defaults", text: "{}", trusted: true },
    {
      title: "a file that is not JSON (its text is kept aside)",
      text: '{"presence": ',
      trusted: true,
    },
    { title: "an empty file", text: "", trusted: true },
  ])("$title", async ({ text, trusted }) => {
    if (text !== undefined) page.host.fs.write(SETTINGS_FILE, text);
    const loaded = await loadSettingsChecked();
    expect(loaded.trusted).toBe(trusted);
    expect(fileText()).toBe(text ?? JSON.stringify(DEFAULT_SETTINGS, null, 2));
  });

  it("does not trust a file it cannot read", async () => {
    page.host.fs.write(SETTINGS_FILE, JSON.stringify(DEFAULT_SETTINGS));
    const stop = page.host.fs.failWhen((call) => call.op === "readFileText");
    expect((await loadSettingsChecked()).trusted).toBe(false);
    stop();
  });

  it("trusts the file again once a read succeeds", async () => {
    page.host.fs.write(SETTINGS_FILE, '{"profile": {"language": "da"}}');
    page.host.fs.failNext("readFileText");
    expect((await loadSettingsChecked()).trusted).toBe(false);
    const loaded = await loadSettingsChecked();
    expect(loaded.trusted).toBe(true);
    expect(loaded.settings.profile.language).toBe("da");
  });
});

describe("mergeSessionChanges", () => {
  it("keeps the file's values except those this session changed", () => {
    const file = withProfile(
      { language: "da", lastLoginEmail: "a@b.c", extra: 1 },
      { ...DEFAULT_SETTINGS, presence: { ...DEFAULT_SETTINGS.presence, awayMessage: "Out" } },
    );
    const session = withProfile({ unreadCounts: { "2": 3 } });
    const merged = mergeSessionChanges(file, session);
    expect(merged.profile).toEqual({
      ...file.profile,
      unreadCounts: { "2": 3 },
    });
    expect(merged.presence.awayMessage).toBe("Out");
  });
});

describe("saves while the settings file could not be read", () => {
  const BAD = '{"profile": {"language": "da"';

  it("are skipped, so the file is never replaced by the defaults", async () => {
    page.host.fs.write(SETTINGS_FILE, BAD);
    let reads = 0;
    page.host.fs.failWhen((call) => call.op === "readFileText" && ++reads > 0);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const hub = renderHub().hub();
    hub.settings.update(() => withProfile({ unreadCounts: { "2": 1 } }));

    await hub.settings.saveNow();
    // One retried load, then no more reads.
    expect(reads).toBe(1);
    await hub.settings.saveNow();
    await hub.settings.saveNow();
    expect(reads).toBe(1);
    expect(fileText()).toBe(BAD);
    expect(warn).toHaveBeenCalledTimes(3);
    expect(warn).toHaveBeenCalledWith("saveSettings skipped: the settings file could not be read");
  });

  it("go ahead once a retried load succeeds, on top of what the file holds", async () => {
    page.host.fs.write(SETTINGS_FILE, withProfileText({ lastLoginEmail: "a@b.c" }));
    const hub = renderHub().hub();
    hub.settings.update(() => withProfile({ unreadCounts: { "2": 1 } }));

    await hub.settings.saveNow();
    expect(fileSettings(page).profile).toMatchObject({
      lastLoginEmail: "a@b.c",
      unreadCounts: { "2": 1 },
    });
    expect(hub.settings.isTrusted()).toBe(true);
  });

  function withProfileText(profile: object): string {
    return JSON.stringify(withProfile(profile));
  }
});

describe("saveSettingsSoon", () => {
  it("writes what settingsRef holds 350 ms after the last call", async () => {
    vi.useFakeTimers();
    const hub = loadedHub();
    page.host.fs.write(SETTINGS_FILE, "{}");
    hub.settings.update(() => withProfile({ nowPlayingText: "first" }));
    hub.settings.saveSoon();
    await vi.advanceTimersByTimeAsync(300);
    hub.settings.update(() => withProfile({ nowPlayingText: "second" }));
    hub.settings.saveSoon();
    await vi.advanceTimersByTimeAsync(300);
    expect(fileText()).toBe("{}");
    hub.settings.update(() => withProfile({ nowPlayingText: "third" }));
    await vi.advanceTimersByTimeAsync(60);
    await page.host.flush();
    expect(fileSettings(page).profile.nowPlayingText).toBe("third");
    const writes = page.host.fs.history.filter((call) => call.op === "writeFileText");
    expect(writes).toHaveLength(1);
  });

  it("logs a failed write, and the next save still runs", async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const hub = loadedHub(withProfile({ nowPlayingText: "lost" }));
    page.host.fs.failNext("writeFileText");
    hub.settings.saveSoon();
    await vi.advanceTimersByTimeAsync(400);
    await page.host.flush();
    expect(error).toHaveBeenCalledWith("saveSettings failed", expect.any(Error));

    hub.settings.update(() => withProfile({ nowPlayingText: "kept" }));
    hub.settings.saveSoon();
    await vi.advanceTimersByTimeAsync(400);
    await page.host.flush();
    expect(fileSettings(page).profile.nowPlayingText).toBe("kept");
  });

  it("is dropped by the teardown (sign-out)", async () => {
    vi.useFakeTimers();
    page.host.fs.write(SETTINGS_FILE, "{}");
    const hub = loadedHub(withProfile({ nowPlayingText: "dropped" }));
    hub.settings.saveSoon();
    teardown(hub);
    await vi.advanceTimersByTimeAsync(1000);
    await page.host.flush();
    expect(fileText()).toBe("{}");
  });
});

describe("a close request of the main window", () => {
  it("writes the pending settings save and the history before the window is destroyed", async () => {
    page.host.fs.write(SETTINGS_FILE, "{}");
    const hub = loadedHub();
    const order: string[] = [];
    vi.spyOn(hub.history, "flushAll").mockImplementation(async () => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      order.push(`history flushed, main open: ${page.host.windows().includes("main")}`);
    });
    act(() => installPageWatchers(hub));
    await settle();

    hub.settings.update(() => withProfile({ awayMessage: "x", nowPlayingText: "kept" }));
    hub.settings.saveSoon();
    const held = page.host.fs.holdNext("writeFileText");
    page.host.closeWindow("main");
    await held.reached;
    // The write is under way and the window still there.
    expect(page.host.windows()).toContain("main");
    held.release();
    await settle(30);

    expect(fileSettings(page).profile.nowPlayingText).toBe("kept");
    expect(order).toEqual(["history flushed, main open: true"]);
    expect(page.host.windows()).not.toContain("main");
    teardown(hub);
  });

  it("with nothing pending destroys the window at once", async () => {
    const hub = loadedHub();
    act(() => installPageWatchers(hub));
    await settle();
    page.host.closeWindow("main");
    await settle();
    expect(page.host.windows()).toEqual([]);
    expect(page.host.fs.history.filter((call) => call.op === "writeFileText")).toEqual([]);
    teardown(hub);
  });
});

describe("flushSettingsSave", () => {
  it("waits for a save already under way", async () => {
    const hub = loadedHub(withProfile({ nowPlayingText: "now" }));
    const held = page.host.fs.holdNext("writeFileText");
    void hub.settings.saveNow();
    let flushed = false;
    void hub.settings.flush().then(() => (flushed = true));
    await held.reached;
    await settle(5);
    expect(flushed).toBe(false);
    held.release();
    await settle(5);
    expect(flushed).toBe(true);
  });
});
