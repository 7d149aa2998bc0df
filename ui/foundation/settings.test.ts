import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { createFakeHost, type FakeHost } from "../testing";
import { installHostBackend } from "./host";
import {
  DEFAULT_SETTINGS,
  loadSettings,
  mergeWithDefaults,
  sanitizeSettings,
  saveSettings,
  type Settings,
  settingsFileUnreadable,
  stripLegacyChatHistory,
} from "./settings";

const FOLDER = "/home/user/.local/share/im.nuvik/Nuvik";
const FILE = `${FOLDER}/settings.json`;

let host: FakeHost;

beforeEach(() => {
  host = createFakeHost();
  installHostBackend(host.window("main"));
});

afterEach(() => installHostBackend(undefined));

const withDefaults = (changes: { presence?: object; profile?: object; ui?: object }): Settings => ({
  presence: { ...DEFAULT_SETTINGS.presence, ...changes.presence },
  profile: { ...DEFAULT_SETTINGS.profile, ...changes.profile },
  ui: { ...DEFAULT_SETTINGS.ui, ...changes.ui },
});

describe("DEFAULT_SETTINGS", () => {
  it("lists the sections and fields in the file's order", () => {
    expect(JSON.stringify(DEFAULT_SETTINGS)).toBe(
      '{"presence":{"autoAwayMinutes":5,"defaultStatus":"auto","awayMessage":"AFK",' +
        '"busyMessage":"Busy","onlineMessage":""},"profile":{"nowPlayingText":"","language":"",' +
        '"cachedAvatarDataUrl":"","lastLoginEmail":"","unreadCounts":{},"cachedMessages":{}},' +
        '"ui":{"messageStyle":"classic"}}',
    );
  });
});

describe("loadSettings", () => {
  it("creates the folder and a default file when neither exists", async () => {
    const settings = await loadSettings();
    expect(settings).toEqual(DEFAULT_SETTINGS);
    expect(settings).not.toBe(DEFAULT_SETTINGS);
    expect(settings.profile.unreadCounts).not.toBe(DEFAULT_SETTINGS.profile.unreadCounts);
    expect(host.fs.exists(FOLDER)).toBe(true);
    expect(host.fs.read(FILE)).toBe(JSON.stringify(DEFAULT_SETTINGS, null, 2));
    expect(host.fs.read(FILE)).toMatch(/^\{\n {2}"presence": \{\n {4}"autoAwayMinutes": 5,/);
    expect(host.fs.read(FILE)).toMatch(/"unreadCounts": \{\},\n/);
    expect(host.fs.read(FILE)?.endsWith("}")).toBe(true);
  });

  it.each([
    {
      title: "a known key replaces its default and a top-level extra is dropped",
      text: '{"presence": {"awayMessage": "Out"}, "extra": 1}',
      expected: withDefaults({ presence: { awayMessage: "Out" } }),
    },
    {
      title: "an unknown key of a section is kept",
      text: '{"presence": {"foo": [1]}, "ui": {"messageStyle": "modern", "bar": null}}',
      expected: withDefaults({ presence: { foo: [1] }, ui: { messageStyle: "modern", bar: null } }),
    },
    {
      title: "unread counts and cached messages are taken whole",
      text: '{"profile": {"unreadCounts": {"12": 3}, "cachedMessages": {"12": [{"body": "hi", "ts": 1}]}}}',
      expected: withDefaults({
        profile: { unreadCounts: { "12": 3 }, cachedMessages: { "12": [{ body: "hi", ts: 1 }] } },
      }),
    },
    {
      title: "a value of an unexpected type is taken unchanged",
      text: '{"presence": {"autoAwayMinutes": "ten"}, "profile": {"unreadCounts": [2]}}',
      expected: withDefaults({
        presence: { autoAwayMinutes: "ten" },
        profile: { unreadCounts: [2] },
      }),
    },
    { title: "a top-level array counts as empty", text: "[1, 2]", expected: DEFAULT_SETTINGS },
    {
      title: "a section given as a number counts as empty",
      text: '{"presence": 7, "profile": {"language": "da"}, "ui": [1]}',
      expected: withDefaults({ profile: { language: "da" } }),
    },
    { title: "an empty file gives the defaults", text: "", expected: DEFAULT_SETTINGS },
    {
      title: "text that is not JSON gives the defaults",
      text: "{nope",
      expected: DEFAULT_SETTINGS,
    },
    { title: "JSON null gives the defaults", text: "null", expected: DEFAULT_SETTINGS },
    {
      title: "a leading byte-order mark is read past",
      text: '\uFEFF{"profile": {"language": "da"}}',
      expected: withDefaults({ profile: { language: "da" } }),
    },
  ])("$title; the file stays as it was", async ({ text, expected }) => {
    host.fs.write(FILE, text);
    expect(await loadSettings()).toEqual(expected);
    expect(host.fs.read(FILE)).toBe(text);
  });

  it("gives the defaults for a file that cannot be read, and saves keep off it until a load succeeds", async () => {
    host.fs.write(FILE, '{"presence": {"awayMessage": "Out"}}');
    host.fs.failNext("readFileText");
    expect(await loadSettings()).toEqual(DEFAULT_SETTINGS);
    expect(settingsFileUnreadable()).toBe(true);
    await expect(saveSettings(DEFAULT_SETTINGS)).rejects.toThrow(/not overwritten/);
    expect(host.fs.read(FILE)).toBe('{"presence": {"awayMessage": "Out"}}');

    const reloaded = await loadSettings();
    expect(reloaded.presence.awayMessage).toBe("Out");
    expect(settingsFileUnreadable()).toBe(false);
    await saveSettings(reloaded);
    expect(JSON.parse(host.fs.read(FILE) ?? "")).toEqual(reloaded);
  });

  it("keeps the text of a file that is not JSON beside it before the next save replaces it", async () => {
    host.fs.write(FILE, '{"presence": {"awayMe');
    expect(await loadSettings()).toEqual(DEFAULT_SETTINGS);
    const aside = host.fs.list().filter((path) => path.startsWith(`${FILE}.unreadable-`));
    expect(aside).toHaveLength(1);
    expect(host.fs.read(aside[0] ?? "")).toBe('{"presence": {"awayMe');
    await saveSettings(DEFAULT_SETTINGS);
    expect(host.fs.read(FILE)).toBe(JSON.stringify(DEFAULT_SETTINGS, null, 2));
  });

  it.each(["createDirectory", "fileExists", "writeFileText"] as const)(
    "fails when %s fails",
    async (op) => {
      host.fs.failNext(op);
      await expect(loadSettings()).rejects.toThrow();
    },
  );

  it("fails in a window without file grants", async () => {
    installHostBackend(createFakeHost({ windows: ["chat-4"] }).window("chat-4"));
    await expect(loadSettings()).rejects.toThrow();
  });

  it("writes back an unknown section key with the next save", async () => {
    host.fs.write(FILE, '{"presence": {"foo": "bar"}}');
    const loaded = await loadSettings();
    await saveSettings({ ...loaded, ui: { ...loaded.ui, messageStyle: "x" } });
    expect(JSON.parse(host.fs.read(FILE) ?? "")).toEqual(
      withDefaults({ presence: { foo: "bar" }, ui: { messageStyle: "x" } }),
    );
  });
});

describe("pure steps", () => {
  it("sanitizeSettings keeps only the three sections, each an object", () => {
    expect(sanitizeSettings({ presence: null, profile: { a: 1 }, other: {} })).toEqual({
      presence: {},
      profile: { a: 1 },
      ui: {},
    });
    expect(sanitizeSettings("text")).toEqual({ presence: {}, profile: {}, ui: {} });
  });

  it("mergeWithDefaults merges one level deep", () => {
    const merged = mergeWithDefaults({
      presence: {},
      profile: { unreadCounts: { "5": 1 } },
      ui: {},
    });
    expect(merged.profile.unreadCounts).toEqual({ "5": 1 });
    expect(merged.profile.cachedMessages).toEqual({});
  });

  it("stripLegacyChatHistory drops the legacy history without changing its argument", () => {
    const settings = withDefaults({ profile: { chatHistory: { "3": [{ id: 1 }] } } });
    const stripped = stripLegacyChatHistory(settings);
    expect(stripped.profile).not.toHaveProperty("chatHistory");
    expect(settings.profile).toHaveProperty("chatHistory");
    expect(stripLegacyChatHistory(DEFAULT_SETTINGS)).toBe(DEFAULT_SETTINGS);
  });
});

describe("saveSettings", () => {
  it.each([
    { title: "holds no records", chatHistory: { "3": [] }, kept: false },
    { title: "is not a map", chatHistory: [[{ id: 1 }]], kept: false },
    { title: "is a text", chatHistory: "old", kept: false },
    { title: "holds records", chatHistory: { "3": [], "4": [{ id: 1 }] }, kept: true },
  ])(
    "writes the whole file, creating the folder, keeping a legacy history only when it $title",
    async ({ chatHistory, kept }) => {
      const settings = withDefaults({ profile: { lastLoginEmail: "a@b.dk", chatHistory } });
      await saveSettings(settings);
      const expected = withDefaults({
        profile: { lastLoginEmail: "a@b.dk", ...(kept ? { chatHistory } : {}) },
      });
      expect(host.fs.read(FILE)).toBe(JSON.stringify(expected, null, 2));
      expect(settings.profile.chatHistory).toEqual(chatHistory);
    },
  );

  it("writes saves issued back to back one at a time, in order", async () => {
    const first = withDefaults({ presence: { awayMessage: "first" } });
    const second = withDefaults({ presence: { awayMessage: "second" } });
    const slowWrite = host.fs.holdNext("writeFileText");
    const saves = [saveSettings(first), saveSettings(second)];
    await slowWrite.reached;
    await host.flush();
    expect(host.fs.exists(FILE)).toBe(false);
    slowWrite.release();
    await Promise.all(saves);
    const writes = host.fs.history.filter((call) => call.op === "writeFileText");
    expect(writes).toHaveLength(2);
    expect(host.fs.read(FILE)).toBe(JSON.stringify(second, null, 2));
  });

  it("goes on with the next save after one fails, and the failed one rejects", async () => {
    const second = withDefaults({ profile: { language: "da" } });
    const failingWrite = host.fs.holdNext("writeFileText");
    const firstSave = saveSettings(withDefaults({ profile: { language: "en" } }));
    const secondSave = saveSettings(second);
    await failingWrite.reached;
    failingWrite.release(new Error("disk full"));
    await expect(firstSave).rejects.toThrow("disk full");
    await expect(secondSave).resolves.toBeUndefined();
    expect(host.fs.read(FILE)).toBe(JSON.stringify(second, null, 2));
  });

  // Each received message saves the settings: a queue of whole-file writes grew with the
  // stream, each holding its own copy, and the file fell further and further behind.
  it("joins the saves issued while one is written into one more write of the newest", async () => {
    const slowWrite = host.fs.holdNext("writeFileText");
    const saves = [saveSettings(withDefaults({ profile: { language: "s0" } }))];
    await slowWrite.reached;
    for (let i = 1; i <= 50; i += 1) {
      saves.push(saveSettings(withDefaults({ profile: { language: `s${i}` } })));
    }
    slowWrite.release();
    await Promise.all(saves);
    const writes = host.fs.history.filter((call) => call.op === "writeFileText");
    expect(writes).toHaveLength(2);
    expect(JSON.parse(host.fs.read(FILE) ?? "")).toEqual(
      withDefaults({ profile: { language: "s50" } }),
    );
    await saveSettings(withDefaults({ profile: { language: "after" } }));
    expect(JSON.parse(host.fs.read(FILE) ?? "").profile.language).toBe("after");
  });

  // A save per received message: one host call each, the folder made once.
  it("makes the folder once for a stream of saves, and again after a failed write", async () => {
    const made = () => host.fs.history.filter((call) => call.op === "createDirectory").length;
    for (let i = 0; i < 5; i += 1) {
      await saveSettings(withDefaults({ profile: { language: `s${i}` } }));
    }
    expect(made()).toBe(1);
    host.fs.failNext("writeFileText");
    await expect(saveSettings(DEFAULT_SETTINGS)).rejects.toThrow();
    await saveSettings(withDefaults({ profile: { language: "after" } }));
    expect(made()).toBe(2);
    expect(JSON.parse(host.fs.read(FILE) ?? "").profile.language).toBe("after");
  });

  it("fails when the folder cannot be created, leaving the old file", async () => {
    host.fs.write(FILE, "old");
    host.fs.failNext("createDirectory");
    await expect(saveSettings(DEFAULT_SETTINGS)).rejects.toThrow();
    expect(host.fs.read(FILE)).toBe("old");
  });
});
