// The move of a conversation's older file (one per buddy, directly in "history") into its day
// files, merged by id. latest.json ends the migrations; while the older file cannot be migrated,
// the latest day appended is owed to latest.json instead, kept in memory and in a file of its
// own, and written into latest.json once the migration succeeds.
import { fileExists, readFileText } from "../foundation";
import type { DayFiles } from "./dayFiles";
import { isUserId } from "./ids";
import { legacyHistoryFile } from "./paths";
import { groupByDay, isRecordObject } from "./records";
import type { HistoryRecord } from "./types";

export interface LegacyMigration {
  // True when the conversation needs no migration of its older file (any more).
  migrate(me: number, buddy: number): Promise<boolean>;
  // Notes a day appended while the older file is not migrated. Never fails.
  oweLatestDay(me: number, buddy: number, day: string): Promise<void>;
  // latest.json's day, else the one it owes while the older file is not migrated.
  latestDay(me: number, buddy: number): Promise<string | undefined>;
}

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

// Records of one buddy into their day files, merged by id; then latest.json.
export async function migrateRecords(
  days: DayFiles,
  now: () => number,
  me: number,
  buddy: number,
  records: readonly HistoryRecord[],
): Promise<void> {
  const groups = groupByDay(records, now());
  for (const [day, list] of groups) await days.mergeIntoDay(me, buddy, day, list);
  const last = groups.at(-1);
  if (last) await days.writeLatestDay(me, buddy, last[0]);
}

export function createLegacyMigration(days: DayFiles, now: () => number): LegacyMigration {
  const running = new Map<string, Promise<boolean>>();
  // Per conversation, the latest day owed; this copy stands in when its file cannot be written.
  const owedLatestDays = new Map<string, string>();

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

  async function run(me: number, buddy: number): Promise<boolean> {
    try {
      if ((await days.readLatestDay(me, buddy)) !== undefined) return true;
      const path = await legacyHistoryFile(buddy);
      if (await fileExists(path).catch(() => true)) {
        const records = parseLegacyRecords(await readFileText(path));
        if (records.length > 0) await migrateRecords(days, now, me, buddy, records);
      }
      const owed = await owedLatestDay(me, buddy);
      if (owed !== undefined) {
        await days.writeLatestDay(me, buddy, owed).catch(() => undefined);
        owedLatestDays.delete(`${me}:${buddy}`);
      }
      return true;
    } catch {
      return false;
    }
  }

  // One run per conversation at a time; a call while it runs gets its outcome.
  function migrate(me: number, buddy: number): Promise<boolean> {
    if (!isUserId(me) || !isUserId(buddy)) return Promise.resolve(false);
    const key = `${me}:${buddy}`;
    const runningMigration = running.get(key);
    if (runningMigration) return runningMigration;
    const migration = run(me, buddy).finally(() => running.delete(key));
    running.set(key, migration);
    return migration;
  }

  const latestDay = async (me: number, buddy: number) =>
    (await days.readLatestDay(me, buddy)) ?? (await owedLatestDay(me, buddy));

  return { migrate, oweLatestDay, latestDay };
}
