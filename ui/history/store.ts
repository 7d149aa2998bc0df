// The main window's local chat history: appends, attachment paths, migrations, history requests
// and the attachment cache, over the day lists it keeps in memory. Each of these has a unit of
// its own; the store joins them and checks the ids that reach a path.
import { type Settings, saveSettings } from "../foundation";
import { getMessageHistory, getToken } from "../service";
import { createAppends } from "./appends";
import { type AttachmentCache, createAttachmentCache } from "./attachmentCache";
import type { FetchAttachment } from "./attachments";
import { type GetMessageHistory, loadChatHistory } from "./chatHistory";
import { createDayFiles } from "./dayFiles";
import { dayKeyOf, isDayKey, timeOf } from "./days";
import { isUserId, ownUserId } from "./ids";
import { createLegacyMigration } from "./legacyMigration";
import { createSetMessageAttachments } from "./messageAttachments";
import { createProfileHistoryMigration } from "./profileHistoryMigration";
import { createRunningWork } from "./runningWork";
import type { StoreContext } from "./storeContext";
import type { HistoryBatch, HistoryRecord, SetMessageAttachments } from "./types";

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
  setMessageAttachments: SetMessageAttachments;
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
  const currentUserId = () => ownUserId(readToken, deps.myUserId);
  const days = createDayFiles(now);
  const legacy = createLegacyMigration(days, now);
  const work = createRunningWork();
  const context: StoreContext = { days, legacy, now, currentUserId, track: work.track };
  const profileMigration = createProfileHistoryMigration({
    ...context,
    saveSettings: deps.saveSettings ?? saveSettings,
    onChatHistoryMigrated: deps.onChatHistoryMigrated,
  });
  const { retryPendingChatHistory } = profileMigration;
  const appends = createAppends({ ...context, retryPendingChatHistory });
  const setMessageAttachments = createSetMessageAttachments({
    ...context,
    whenAppended: appends.whenAppended,
  });
  const attachmentCache = createAttachmentCache({
    getToken: readToken,
    fetchAttachment: deps.fetchAttachment,
  });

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

  const migrateLegacyHistoryFile = async (me: number, buddy: number) =>
    void (await legacy.migrate(me, buddy));

  return {
    currentUserId,
    appendHistory: (buddyUserId, record) => appends.appendRecords(buddyUserId, [record]),
    whenWritten,
    setMessageAttachments,
    loadDay,
    readLatestDay,
    migrateLegacyHistoryFile,
    migrateProfileChatHistory: profileMigration.migrateProfileChatHistory,
    migratePendingChatHistory: profileMigration.migratePendingChatHistory,
    async loadChatHistory(buddyUserId, limit) {
      const me = currentUserId();
      if (me) await retryPendingChatHistory(me);
      return loadChatHistory(buddyUserId, limit, {
        currentUserId,
        now,
        getMessageHistory: deps.getMessageHistory ?? getMessageHistory,
        appendRecords: appends.appendRecords,
        migrateLegacyHistoryFile,
        loadDay,
        readLatestDay,
      });
    },
    cacheAttachment: attachmentCache.cacheAttachment,
    cacheAttachments: attachmentCache.cacheAttachments,
    flushAll: () => days.flushAll(work.list),
  };
}
