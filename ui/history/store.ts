// The main window's local chat history: appends, attachment paths, migrations, history requests
// and the attachment cache, over the day lists it keeps in memory.
import { type Settings, saveSettings } from "../foundation";
import { getMessageHistory, getToken } from "../service";
import { type AttachmentCache, createAttachmentCache } from "./attachmentCache";
import type { FetchAttachment } from "./attachments";
import { type GetMessageHistory, loadChatHistory } from "./chatHistory";
import { createDayFiles } from "./dayFiles";
import { dayKeyOf, isDayKey, timeOf } from "./days";
import { isUserId, tokenSubject } from "./ids";
import { createLegacyMigration } from "./legacyMigration";
import { createProfileHistoryMigration } from "./profileHistoryMigration";
import { groupByDay, idOf, isRecordObject, keepLastDayFileEntries } from "./records";
import type { CachedAttachment, HistoryBatch, HistoryRecord } from "./types";

export interface HistoryStoreDeps {
  // The loaded profile's id, 0 while unknown.
  myUserId: () => number;
  getToken?: () => string | null | undefined;
  getMessageHistory?: GetMessageHistory;
  fetchAttachment?: FetchAttachment;
  saveSettings?: (settings: Settings) => Promise<void>;
  // A "chatHistory" section kept at start-up has been moved into the day files since.
  onChatHistoryMigrated?: () => void;
  now?: () => number;
}

// With the attachment cache's cacheAttachment and cacheAttachments.
export interface HistoryStore extends AttachmentCache {
  // The token's "sub", else the loaded profile's id, else 0; only positive safe integers count.
  currentUserId(): number;
  appendHistory(buddyUserId: number, record: HistoryRecord): Promise<void>;
  // After an append has settled: settles once the day of `ts` is on disk, or its write failed.
  whenWritten(buddyUserId: number, ts: number): Promise<void>;
  setMessageAttachments(
    buddyUserId: number,
    msgId: string,
    attachments: readonly CachedAttachment[],
    ts?: number,
  ): Promise<void>;
  loadDay(me: number, buddy: number, day: string): Promise<readonly HistoryRecord[]>;
  readLatestDay(me: number, buddy: number): Promise<string | undefined>;
  migrateLegacyHistoryFile(me: number, buddy: number): Promise<void>;
  // Without an own id, or when it fails, the settings come back unchanged (with "chatHistory",
  // which saves keep) and the store keeps the section to migrate later.
  migrateProfileChatHistory(settings: Settings): Promise<Settings>;
  // Migrates a kept "chatHistory" section; true when none is left. Once it has moved the
  // section, `onChatHistoryMigrated` is told.
  migratePendingChatHistory(): Promise<boolean>;
  loadChatHistory(buddyUserId: number, limit?: number): Promise<HistoryBatch>;
  // Writes every pending day file now; settles when every write has finished.
  flushAll(): Promise<void>;
}

export function createHistoryStore(deps: HistoryStoreDeps): HistoryStore {
  const now = deps.now ?? (() => Date.now());
  const readToken = deps.getToken ?? getToken;
  const attachmentCache = createAttachmentCache({
    getToken: readToken,
    fetchAttachment: deps.fetchAttachment,
  });
  const days = createDayFiles(now);

  // Appends still running, by own id, buddy and record id; and every change still running.
  const pendingAppends = new Map<string, Promise<void>>();
  // Per conversation, the last append: each one waits for the one before, so that records keep
  // the order of the calls even when one append has more to wait for (a migration it retries).
  const appendChains = new Map<string, Promise<void>>();
  const running = new Set<Promise<unknown>>();

  function track<T>(work: Promise<T>): Promise<T> {
    running.add(work);
    void work.finally(() => running.delete(work)).catch(() => undefined);
    return work;
  }

  function currentUserId(): number {
    let sub: number | undefined;
    try {
      sub = tokenSubject(readToken());
    } catch {
      sub = undefined;
    }
    if (isUserId(sub)) return sub;
    const own = deps.myUserId();
    return isUserId(own) ? own : 0;
  }

  const legacy = createLegacyMigration(days, now);
  const profileMigration = createProfileHistoryMigration({
    days,
    legacy,
    now,
    currentUserId,
    track,
    saveSettings: deps.saveSettings ?? saveSettings,
    onChatHistoryMigrated: deps.onChatHistoryMigrated,
  });
  const { retryPendingChatHistory } = profileMigration;

  const appendKey = (me: number, buddy: number, id: string) => `${me}:${buddy}:${id}`;

  // Records in their order, each into its day's list; each day's records are one step.
  async function addRecords(
    me: number,
    buddy: number,
    records: readonly HistoryRecord[],
  ): Promise<void> {
    try {
      await retryPendingChatHistory(me);
      // Without the older file migrated, latest.json would stop every later try to migrate it.
      const migrated = await legacy.migrate(me, buddy);
      for (const [day, dayRecords] of groupByDay(records, now())) {
        await days.ensureDay(me, buddy, day);
        // Read and replace in one step: other appends of the day resume in between awaits.
        let list = days.list(me, buddy, day) ?? [];
        for (const record of dayRecords) {
          const id = idOf(record);
          if (id === "" || !list.some((held) => idOf(held) === id)) {
            list = keepLastDayFileEntries([...list, { ...record }]);
          }
        }
        days.setList(me, buddy, day, list);
        // The day file waits neither for latest.json nor for its success.
        void days.scheduleDayFlush(me, buddy, day);
        if (migrated) await days.writeLatestDay(me, buddy, day).catch(() => undefined);
        else await legacy.oweLatestDay(me, buddy, day);
      }
    } catch {
      // Never fails; what is in memory stays.
    }
  }

  // Appends of one conversation run one after the other, in the order called.
  function appendRecords(buddyUserId: number, records: readonly HistoryRecord[]): Promise<void> {
    const me = currentUserId();
    const valid = records.filter(isRecordObject);
    if (!me || !isUserId(buddyUserId) || valid.length === 0) return Promise.resolve();
    const conversation = `${me}:${buddyUserId}`;
    const before = appendChains.get(conversation) ?? Promise.resolve();
    const work = track(before.then(() => addRecords(me, buddyUserId, valid)));
    appendChains.set(conversation, work);
    void work.finally(() => {
      if (appendChains.get(conversation) === work) appendChains.delete(conversation);
    });
    for (const record of valid) {
      const id = idOf(record);
      if (id === "") continue;
      const key = appendKey(me, buddyUserId, id);
      pendingAppends.set(key, work);
      void work.finally(() => {
        if (pendingAppends.get(key) === work) pendingAppends.delete(key);
      });
    }
    return work;
  }

  const appendHistory = (buddyUserId: number, record: HistoryRecord): Promise<void> =>
    appendRecords(buddyUserId, [record]);

  async function replaceAttachments(
    me: number,
    buddy: number,
    msgId: string,
    attachments: readonly CachedAttachment[],
    ts: number | undefined,
  ): Promise<void> {
    try {
      // The record may still be on its way in.
      await pendingAppends.get(appendKey(me, buddy, msgId));
      const day = Number(ts) ? dayKeyOf(timeOf(ts, now())) : await readLatestDay(me, buddy);
      if (day === undefined) return;
      await days.ensureDay(me, buddy, day);
      const list = days.list(me, buddy, day) ?? [];
      const index = list.findIndex((held) => idOf(held) === msgId);
      const found = list[index];
      if (!found) return;
      const next = [...list];
      next[index] = { ...found, attachments: attachments.map((attachment) => ({ ...attachment })) };
      days.setList(me, buddy, day, next);
      days.scheduleDayFlush(me, buddy, day);
    } catch {
      // Never fails.
    }
  }

  function setMessageAttachments(
    buddyUserId: number,
    msgId: string,
    attachments: readonly CachedAttachment[],
    ts?: number,
  ): Promise<void> {
    const me = currentUserId();
    const id = idOf({ id: msgId });
    if (!me || !isUserId(buddyUserId) || id === "" || !Array.isArray(attachments)) {
      return Promise.resolve();
    }
    return track(replaceAttachments(me, buddyUserId, id, attachments, ts));
  }

  async function loadDay(me: number, buddy: number, day: string) {
    if (!isUserId(me) || !isUserId(buddy) || !isDayKey(day)) return [];
    try {
      await days.ensureDay(me, buddy, day);
      return days.list(me, buddy, day) ?? [];
    } catch {
      return [];
    }
  }

  // latest.json's day, else the one it owes while the older file is not migrated.
  async function readLatestDay(me: number, buddy: number) {
    if (!isUserId(me) || !isUserId(buddy)) return undefined;
    return legacy.latestDay(me, buddy);
  }

  async function whenWritten(buddyUserId: number, ts: number): Promise<void> {
    const me = currentUserId();
    if (!me || !isUserId(buddyUserId)) return;
    await days.whenWritten(me, buddyUserId, dayKeyOf(timeOf(ts, now())));
  }

  return {
    currentUserId,
    appendHistory,
    whenWritten,
    setMessageAttachments,
    loadDay,
    readLatestDay,
    migrateLegacyHistoryFile: async (me, buddy) => void (await legacy.migrate(me, buddy)),
    migrateProfileChatHistory: profileMigration.migrateProfileChatHistory,
    migratePendingChatHistory: profileMigration.migratePendingChatHistory,
    async loadChatHistory(buddyUserId, limit) {
      const me = currentUserId();
      if (me) await retryPendingChatHistory(me);
      return loadChatHistory(buddyUserId, limit, {
        currentUserId,
        now,
        getMessageHistory: deps.getMessageHistory ?? getMessageHistory,
        appendRecords,
        migrateLegacyHistoryFile: async (own, buddy) => void (await legacy.migrate(own, buddy)),
        loadDay,
        readLatestDay,
      });
    },
    cacheAttachment: attachmentCache.cacheAttachment,
    cacheAttachments: attachmentCache.cacheAttachments,
    flushAll: () => days.flushAll(() => [...running]),
  };
}
