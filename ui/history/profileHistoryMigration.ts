// The move of the settings' "chatHistory" section (the oldest layout: every buddy's records in
// the profile) into the day files. Each buddy's older file goes first, so that latest.json
// written here cannot hide it. A section that cannot be moved yet is kept and tried again.
import { type Settings, stripLegacyChatHistory } from "../foundation";
import { isUserId } from "./ids";
import { migrateRecords } from "./legacyMigration";
import { isRecordObject } from "./records";
import type { StoreContext } from "./storeContext";

export interface ProfileHistoryMigrationDeps extends StoreContext {
  saveSettings: (settings: Settings) => Promise<void>;
  onChatHistoryMigrated?: () => void;
}

export interface ProfileHistoryMigration {
  // Without an own id, or when it fails, the settings come back unchanged (with "chatHistory",
  // which saves keep) and the section is kept to migrate later.
  migrateProfileChatHistory(settings: Settings): Promise<Settings>;
  // Migrates a kept section; true when none is left. Once it has moved the section,
  // `onChatHistoryMigrated` is told.
  migratePendingChatHistory(): Promise<boolean>;
  // A kept section is tried once more by the first operation that knows a new own id.
  retryPendingChatHistory(me: number): Promise<void>;
}

const isSection = (value: unknown): value is Record<string, unknown> =>
  isRecordObject(value) && Object.keys(value).length > 0;

export function createProfileHistoryMigration(
  deps: ProfileHistoryMigrationDeps,
): ProfileHistoryMigration {
  const { days, legacy, now, currentUserId, track } = deps;
  let pendingChatHistory: Record<string, unknown> | undefined;
  let pendingRun: Promise<boolean> | undefined;
  let autoRetriedFor = 0;

  // A buddy that fails leaves the others to go on; the whole map is tried again later (merged
  // by id, the buddies already done take nothing twice).
  async function migrateChatHistoryMap(me: number, history: Record<string, unknown>) {
    let migrated = true;
    for (const [key, value] of Object.entries(history)) {
      const buddy = Number(key);
      if (!isUserId(buddy)) continue;
      const records = Array.isArray(value) ? value.filter(isRecordObject) : [];
      if (records.length === 0) continue;
      try {
        if (!(await legacy.migrate(me, buddy))) throw new Error("the older file is not migrated");
        await migrateRecords(days, now, me, buddy, records);
      } catch {
        migrated = false;
      }
    }
    return migrated;
  }

  async function runPending(): Promise<boolean> {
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
  }

  function migratePendingChatHistory(): Promise<boolean> {
    if (pendingChatHistory === undefined) return Promise.resolve(true);
    pendingRun ??= track(runPending().finally(() => (pendingRun = undefined)));
    return pendingRun;
  }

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
    await deps.saveSettings(migrated).catch(() => undefined);
    return migrated;
  }

  return { migrateProfileChatHistory, migratePendingChatHistory, retryPendingChatHistory };
}
