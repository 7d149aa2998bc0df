import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import * as foundation from "../foundation";
import { createSettingsStore, type SettingsStore } from "./settings";

vi.mock("../foundation", async (importOriginal) => ({
  ...(await importOriginal<typeof foundation>()),
  loadSettings: vi.fn(),
  saveSettings: vi.fn(),
  settingsFileUnreadable: vi.fn(),
}));

const { DEFAULT_SETTINGS } = foundation;
type Settings = foundation.Settings;
const loadSettings = vi.mocked(foundation.loadSettings);
const saveSettings = vi.mocked(foundation.saveSettings);
const settingsFileUnreadable = vi.mocked(foundation.settingsFileUnreadable);

const withNowPlaying = (nowPlayingText: string): Settings => ({
  ...DEFAULT_SETTINGS,
  profile: { ...DEFAULT_SETTINGS.profile, nowPlayingText },
});
const written = () => saveSettings.mock.calls.map(([s]) => s.profile.nowPlayingText);

let store: SettingsStore;

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  saveSettings.mockResolvedValue(undefined);
  loadSettings.mockResolvedValue(withNowPlaying("from the file"));
  settingsFileUnreadable.mockReturnValue(false);
  store = createSettingsStore();
});

afterEach(() => {
  store.stop();
  vi.useRealTimers();
});

describe("the settings", () => {
  it("start as the defaults, not trusted", () => {
    expect(store.current()).toEqual(DEFAULT_SETTINGS);
    expect(store.isTrusted()).toBe(false);
  });

  it("change by update, and take what the file held", () => {
    store.takeFile(withNowPlaying("a"), true);
    store.update((settings) => ({ ...settings, ui: { ...settings.ui, x: 1 } }));
    expect(store.current()).toMatchObject({ profile: { nowPlayingText: "a" }, ui: { x: 1 } });
    expect(store.isTrusted()).toBe(true);
    store.distrust();
    expect(store.isTrusted()).toBe(false);
  });
});

describe("saveSoon", () => {
  it("writes what the settings hold 350 ms after the last call, once", async () => {
    store.takeFile(withNowPlaying("first"), true);
    store.saveSoon();
    await vi.advanceTimersByTimeAsync(300);
    store.update(() => withNowPlaying("second"));
    store.saveSoon();
    await vi.advanceTimersByTimeAsync(349);
    expect(written()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(written()).toEqual(["second"]);
  });

  it("is dropped by stop", async () => {
    store.takeFile(withNowPlaying("dropped"), true);
    store.saveSoon();
    expect(store.inspect().saveAt).not.toBeNull();
    store.stop();
    expect(store.inspect().saveAt).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(written()).toEqual([]);
  });
});

describe("flush", () => {
  it("writes a waiting save at once and waits for the last write", async () => {
    store.takeFile(withNowPlaying("waiting"), true);
    let finish: () => void = () => undefined;
    saveSettings.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    store.saveSoon();
    let flushed = false;
    void store.flush().then(() => (flushed = true));
    expect(written()).toEqual(["waiting"]);
    await vi.advanceTimersByTimeAsync(1_000);
    expect([flushed, written()]).toEqual([false, ["waiting"]]);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(true);
  });
});

describe("while the file could not be read", () => {
  it("a save loads it once more and writes the session's changes on top of it", async () => {
    store.update(() => withNowPlaying("mine"));
    await store.saveNow();
    await store.saveNow();
    expect(loadSettings).toHaveBeenCalledTimes(1);
    expect(store.isTrusted()).toBe(true);
    expect(written()).toEqual(["mine", "mine"]);
  });

  it("saves are skipped when the file cannot be read again, and it is asked only once", async () => {
    settingsFileUnreadable.mockReturnValue(true);
    await store.saveNow();
    await store.saveNow();
    expect(loadSettings).toHaveBeenCalledTimes(1);
    expect(written()).toEqual([]);
    expect(store.isTrusted()).toBe(false);
  });

  it("writes nothing as it is either", async () => {
    await store.writeIfTrusted(withNowPlaying("as it is"));
    store.takeFile(DEFAULT_SETTINGS, true);
    await store.writeIfTrusted(withNowPlaying("as it is"));
    expect(written()).toEqual(["as it is"]);
  });
});
