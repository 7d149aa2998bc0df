// Shared set-up of the history tests: a fake host with its memory file system, and one store.
import { createHash } from "node:crypto";

import { vi } from "vitest";

import { DEFAULT_SETTINGS, installHostBackend, type Settings } from "../foundation";
import { createFakeHost, type FakeHost } from "../testing";
import type { AttachmentDownload } from "./attachments";
import { createDayFiles } from "./dayFiles";
import type { LegacyMigration } from "./legacyMigration";
import { createHistoryStore, type HistoryStore, type HistoryStoreDeps } from "./store";
import type { StoreContext } from "./storeContext";
import type { Attachment, HistoryRecord } from "./types";

export const ME = 5;
export const BUDDY = 7;
export const PRODUCT = "/home/user/.local/share/im.nuvik/Nuvik";
export const HISTORY = `${PRODUCT}/history`;
export const ATTACHMENTS = `${PRODUCT}/attachments`;

export const conversationDir = (me = ME, buddy = BUDDY) => `${HISTORY}/u_${me}/b_${buddy}`;
export const dayPath = (day: string, me = ME, buddy = BUDDY) =>
  `${conversationDir(me, buddy)}/${day}.json`;
export const latestPath = (me = ME, buddy = BUDDY) => `${conversationDir(me, buddy)}/latest.json`;

// Local time, in the test's time zone.
export const localTime = (y: number, m: number, d: number, h = 12, min = 0, s = 0) =>
  new Date(y, m - 1, d, h, min, s).getTime();

export function record(id: string, ts: number, fields: Partial<HistoryRecord> = {}) {
  const entry: HistoryRecord = { id, dir: "in", body: `text ${id}`, ts, ...fields };
  return entry;
}

export const dayText = (records: readonly unknown[]) => JSON.stringify(records, null, 2);

// The default settings with a "chatHistory" section in the profile.
export const withChatHistory = (chatHistory: unknown): Settings => ({
  ...structuredClone(DEFAULT_SETTINGS),
  profile: { ...structuredClone(DEFAULT_SETTINGS.profile), chatHistory },
});

// What the fake service serves for an attachment id, and the digest of those bytes.
export const bytesOf = (id: string) => new TextEncoder().encode(`the file ${id}`);
export const digestOf = (id: string) => createHash("sha256").update(bytesOf(id)).digest("hex");
const download = (id: string): Promise<AttachmentDownload> =>
  Promise.resolve({ ok: true, status: 200, bytes: bytesOf(id) });

// An attachment record whose digest is that of the bytes served for "a1".
export const attachment = (fields: Partial<Attachment>): Attachment => ({
  id: "a1",
  mime: "image/png",
  filename: "a.png",
  sha256: digestOf("a1"),
  ...fields,
});

export interface Setup {
  host: FakeHost;
  store: HistoryStore;
  deps: Required<HistoryStoreDeps>;
  ids(path: string): string[];
  writesTo(path: string): number;
}

// The fake host alone, for the units below the store.
export function setUpHost(): FakeHost {
  const host = createFakeHost();
  installHostBackend(host.window("main"));
  return host;
}

// How many writes of the file took effect.
export function writesTo(host: FakeHost, path: string): number {
  const writes = host.fs.history.filter((call) => call.op === "writeFileText");
  return writes.filter((call) => call.path === path).length;
}

// The ids of a day file's records; fails when there is no such file.
export function idsIn(host: FakeHost, path: string): string[] {
  const text = host.fs.read(path);
  if (text === undefined) throw new Error(`no file ${path}`);
  return (JSON.parse(text) as { id: string }[]).map((entry) => entry.id);
}

export function setUp(overrides: Partial<HistoryStoreDeps> = {}): Setup {
  const host = setUpHost();
  const deps: Required<HistoryStoreDeps> = {
    myUserId: () => ME,
    getToken: () => null,
    getMessageHistory: vi.fn(() => Promise.reject(new Error("not asked"))),
    fetchAttachment: vi.fn(download),
    saveSettings: vi.fn(() => Promise.resolve()),
    onChatHistoryMigrated: vi.fn(),
    now: () => Date.now(),
    ...overrides,
  };
  const store = createHistoryStore(deps);
  return {
    host,
    store,
    deps,
    ids: (path) => idsIn(host, path),
    writesTo: (path) => writesTo(host, path),
  };
}

// The fake host and what the store hands its units, over real day files: a migration of the
// older files that succeeds and names no day (its calls recorded), and the work tracked, in a
// list that `flush` waits for.
export function setUpStoreContext(now: () => number) {
  const host = setUpHost();
  const legacy: LegacyMigration = {
    migrate: vi.fn(() => Promise.resolve(true)),
    oweLatestDay: vi.fn(() => Promise.resolve()),
    latestDay: vi.fn(() => Promise.resolve(undefined)),
  };
  const tracked: Promise<unknown>[] = [];
  const context: StoreContext = {
    days: createDayFiles(now),
    legacy,
    now,
    currentUserId: () => ME,
    track: (work) => {
      tracked.push(work);
      return work;
    },
  };
  const flush = () => context.days.flushAll(() => tracked);
  return { host, context, legacy, tracked, flush };
}

// Fake timers, and the clock at 18:00 on 2024-03-14, local time.
export function useTestClock(): void {
  vi.useFakeTimers();
  vi.setSystemTime(localTime(2024, 3, 14, 18));
}

export function tearDown(): void {
  installHostBackend(undefined);
  vi.useRealTimers();
}
