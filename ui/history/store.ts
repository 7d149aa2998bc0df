// The main window's local chat history: appends, attachment paths, migrations, history requests
// and the attachment cache, over the day lists it keeps in memory.
import {
  fileExists,
  readFileText,
  type Settings,
  saveSettings,
  stripLegacyChatHistory,
} from "../foundation";
import { getMessageHistory, getToken } from "../service";
import { type AttachmentCache, createAttachmentCache } from "./attachmentCache";
import type { FetchAttachment } from "./attachments";
import { type GetMessageHistory, loadChatHistory } from "./chatHistory";
import { createDayFiles } from "./dayFiles";
import { dayKeyOf, isDayKey, timeOf } from "./days";
import { isUserId, tokenSubject } from "./ids";
import { legacyHistoryFile } from "./paths";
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

const isSection = (value: unknown): value is Record<string, unknown> =>
  isRecordObject(value) && Object.keys(value).length > 0;

// The records of an older file. Text that is not JSON holds nothing that could ever be migrated
// (the file stays on disk as it is); a file that cannot be read is tried again.
function parseLegacyRecords(text: string): HistoryRecord[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(parsed) ? parsed.filter(isRecordObject) : [];
}

export function createHistoryStore(deps: HistoryStoreDeps): HistoryStore {
  const now = deps.now ?? (() => Date.now());
  const readToken = deps.getToken ?? getToken;
  const save = deps.saveSettings ?? saveSettings;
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
  const legacyMigrations = new Map<string, Promise<boolean>>();
  // Per conversation, the latest day appended while its older file could not be migrated:
  // latest.json is written once the migration has succeeded, since it ends the migrations. The
  // day is kept in a file of its own too, for a later start and for the local history meanwhile;
  // this copy stands in when that file cannot be written.
  const owedLatestDays = new Map<string, string>();
  let pendingChatHistory: Record<string, unknown> | undefined;
  let pendingRun: Promise<boolean> | undefined;
  let autoRetriedFor = 0;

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

  const appendKey = (me: number, buddy: number, id: string) => `${me}:${buddy}:${id}`;

  async function oweLatestDay(me: number, buddy: number, day: string): Promise<void> {
    const key = `${me}:${buddy}`;
    const owed = owedLatestDays.get(key);
    if (owed === undefined || owed < day) owedLatestDays.set(key, day);
    await days.writeLatestDay(me, buddy, day, "owed").catch(() => undefined);
  }

  // The later of the day owed in memory and the one in its file, of this start or an earlier one.
  async function owedLatestDay(me: number, buddy: number): Promise<string | undefined> {
    const held = owedLatestDays.get(`${me}:${buddy}`);
    const kept = await days.readLatestDay(me, buddy, "owed");
    if (held === undefined || kept === undefined) return held ?? kept;
    return held > kept ? held : kept;
  }

  // Records of one buddy into their day files, merged by id; then latest.json.
  async function migrateRecords(me: number, buddy: number, records: readonly HistoryRecord[]) {
    const groups = groupByDay(records, now());
    for (const [day, list] of groups) await days.mergeIntoDay(me, buddy, day, list);
    const last = groups.at(-1);
    if (last) await days.writeLatestDay(me, buddy, last[0]);
  }

  // True when the conversation needs no migration of its older file (any more).
  function migrateLegacy(me: number, buddy: number): Promise<boolean> {
    if (!isUserId(me) || !isUserId(buddy)) return Promise.resolve(false);
    const key = `${me}:${buddy}`;
    const runningMigration = legacyMigrations.get(key);
    if (runningMigration) return runningMigration;
    const migration = (async () => {
      try {
        if ((await days.readLatestDay(me, buddy)) !== undefined) return true;
        const path = await legacyHistoryFile(buddy);
        if (await fileExists(path).catch(() => true)) {
          const records = parseLegacyRecords(await readFileText(path));
          if (records.length > 0) await migrateRecords(me, buddy, records);
        }
        const owed = await owedLatestDay(me, buddy);
        if (owed !== undefined) {
          await days.writeLatestDay(me, buddy, owed).catch(() => undefined);
          owedLatestDays.delete(key);
        }
        return true;
      } catch {
        return false;
      }
    })().finally(() => legacyMigrations.delete(key));
    legacyMigrations.set(key, migration);
    return migration;
  }

  // Each buddy's older file goes first, so that latest.json written here cannot hide it. A buddy
  // that fails leaves the others to go on; the whole map is tried again later (merged by id, the
  // buddies already done take nothing twice).
  async function migrateChatHistoryMap(me: number, history: Record<string, unknown>) {
    let migrated = true;
    for (const [key, value] of Object.entries(history)) {
      const buddy = Number(key);
      if (!isUserId(buddy)) continue;
      const records = Array.isArray(value) ? value.filter(isRecordObject) : [];
      if (records.length === 0) continue;
      try {
        if (!(await migrateLegacy(me, buddy))) throw new Error("the older file is not migrated");
        await migrateRecords(me, buddy, records);
      } catch {
        migrated = false;
      }
    }
    return migrated;
  }

  function migratePendingChatHistory(): Promise<boolean> {
    if (pendingChatHistory === undefined) return Promise.resolve(true);
    pendingRun ??= track(
      (async () => {
        const history = pendingChatHistory;
        const me = currentUserId();
        if (history === undefined) return true;
        if (!me || !(await migrateChatHistoryMap(me, history))) return false;
        if (pendingChatHistory === history) {
          pendingChatHistory = undefined;
          try {
            deps.onChatHistoryMigrated?.();
          } catch {
            // the section stays in the settings; the next start finds it migrated already
          }
        }
        return true;
      })().finally(() => (pendingRun = undefined)),
    );
    return pendingRun;
  }

  // A kept section is tried once more by the first operation that knows a new own id.
  async function retryPendingChatHistory(me: number): Promise<void> {
    if (pendingChatHistory === undefined || autoRetriedFor === me) return;
    autoRetriedFor = me;
    await migratePendingChatHistory();
  }

  async function migrateProfileChatHistory(settings: Settings): Promise<Settings> {
    const history: unknown = isRecordObject(settings.profile)
      ? settings.profile.chatHistory
      : undefined;
    if (!isSection(history)) return settings;
    const me = currentUserId();
    if (!me || !(await track(migrateChatHistoryMap(me, history)))) {
      pendingChatHistory = history;
      return settings;
    }
    pendingChatHistory = undefined;
    const migrated = stripLegacyChatHistory(settings);
    await save(migrated).catch(() => undefined);
    return migrated;
  }

  // Records in their order, each into its day's list; each day's records are one step.
  async function addRecords(
    me: number,
    buddy: number,
    records: readonly HistoryRecord[],
  ): Promise<void> {
    try {
      await retryPendingChatHistory(me);
      // Without the older file migrated, latest.json would stop every later try to migrate it.
      const migrated = await migrateLegacy(me, buddy);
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
        else await oweLatestDay(me, buddy, day);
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
    return (await days.readLatestDay(me, buddy)) ?? (await owedLatestDay(me, buddy));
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
    migrateLegacyHistoryFile: async (me, buddy) => void (await migrateLegacy(me, buddy)),
    migrateProfileChatHistory,
    migratePendingChatHistory,
    async loadChatHistory(buddyUserId, limit) {
      const me = currentUserId();
      if (me) await retryPendingChatHistory(me);
      return loadChatHistory(buddyUserId, limit, {
        currentUserId,
        now,
        getMessageHistory: deps.getMessageHistory ?? getMessageHistory,
        appendRecords,
        migrateLegacyHistoryFile: async (own, buddy) => void (await migrateLegacy(own, buddy)),
        loadDay,
        readLatestDay,
      });
    },
    cacheAttachment: attachmentCache.cacheAttachment,
    cacheAttachments: attachmentCache.cacheAttachments,
    flushAll: () => days.flushAll(() => [...running]),
  };
}
