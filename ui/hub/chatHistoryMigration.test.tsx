// An older version's chat history in settings.json, moved into the day files by the main window:
// it stays in the file until that has worked, through every save in between.
process.env.TZ = "Europe/Copenhagen";

import { cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type Settings } from "../foundation";
import { createSettingsStore } from "../hubCore";
import { createMainHistoryStore } from "./historyStore";
import { buddyRow, renderMainWindow, withMainWindowSocket } from "./testSupport";
import {
  fileSettings,
  openTestPage,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";

const ALICE = 1;
const BOB = 2;
const CAROL = 3;
const HISTORY = SETTINGS_FILE.replace(/settings\.json$/, "history");
const D1 = "2024-03-10";
const D2 = "2024-03-11";
const dayPath = (buddy: number, day: string) => `${HISTORY}/u_${ALICE}/b_${buddy}/${day}.json`;
const at = (day: string, hour: number) =>
  new Date(`${day}T${String(hour).padStart(2, "0")}:00:00`).getTime();
const entry = (id: string, ts: number, body = `text ${id}`) => ({ id, dir: "in", body, ts });

const CHAT_HISTORY = {
  [BOB]: [entry("b1", at(D1, 9)), entry("b1", at(D1, 10), "the same id again")],
  [CAROL]: [entry("c1", at(D2, 9))],
};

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
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  page.close();
});

const withChatHistory = (chatHistory: unknown): Settings => ({
  ...structuredClone(DEFAULT_SETTINGS),
  profile: { ...structuredClone(DEFAULT_SETTINGS.profile), chatHistory },
});
const bodies = (path: string) =>
  (JSON.parse(page.host.fs.read(path) ?? "[]") as { body: string }[]).map((record) => record.body);
const shown = () => waitFor(() => buddyRow("Bob Brown"));

describe("a chat history in the settings", () => {
  it("that cannot be migrated stays in settings.json through later saves, and the next start migrates it", async () => {
    page.host.fs.write(SETTINGS_FILE, JSON.stringify(withChatHistory(CHAT_HISTORY)));
    const stop = page.host.fs.failWhen(
      (call) => call.op === "writeFileText" && call.path === dayPath(BOB, D1),
    );
    service.signIn(ALICE);
    renderMainWindow();
    await shown();
    // Carol's part goes in although Bob's fails.
    await waitFor(() => expect(bodies(dayPath(CAROL, D2))).toEqual(["text c1"]));

    // A message saves the settings at once.
    service.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "new" });
    await waitFor(() => expect(fileSettings(page).profile.cachedMessages[BOB]?.length).toBe(1));
    expect(fileSettings(page).profile.chatHistory).toEqual(CHAT_HISTORY);

    stop();
    cleanup();
    renderMainWindow();
    await shown();
    await waitFor(() => expect(fileSettings(page).profile).not.toHaveProperty("chatHistory"));
    expect(bodies(dayPath(BOB, D1))).toEqual(["text b1", "the same id again"]);
    expect(bodies(dayPath(CAROL, D2))).toEqual(["text c1"]);
  });

  it("migrated after the start-up leaves the main window's settings, and the file", async () => {
    const settings = createSettingsStore();
    settings.takeFile(withChatHistory(CHAT_HISTORY), true);
    let myUserId = 0;
    const store = createMainHistoryStore({ myUserId: () => myUserId, settings });
    expect(await store.migrateProfileChatHistory(settings.current())).toBe(settings.current());
    myUserId = ALICE;
    expect(await store.migratePendingChatHistory()).toBe(true);
    expect(settings.current().profile).not.toHaveProperty("chatHistory");
    await waitFor(() => expect(fileSettings(page)).toEqual(structuredClone(DEFAULT_SETTINGS)));
    expect(bodies(dayPath(BOB, D1))).toEqual(["text b1", "the same id again"]);
  });
});
