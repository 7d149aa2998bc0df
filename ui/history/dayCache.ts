// The day lists in memory, each loaded once from its file, and the write of a day's list. An
// unreadable file's text is copied aside before the day starts empty; a day whose file can be
// neither read nor kept aside is never written.
import { fileExists, readFileText, writeFileText } from "../foundation";
import { createPathCache } from "./pathCache";
import { corruptDayFile, dayFile } from "./paths";
import { dayCacheKey, isRecordObject } from "./records";
import type { HistoryRecord } from "./types";

export interface DayCache {
  // Loads the day's list once; callers read it with `list` right after, in the same step.
  ensureDay(me: number, buddy: number, day: string): Promise<void>;
  list(me: number, buddy: number, day: string): readonly HistoryRecord[] | undefined;
  setList(me: number, buddy: number, day: string, list: readonly HistoryRecord[]): void;
  isUnwritable(me: number, buddy: number, day: string): boolean;
  // True when `list` is what the day's file holds, as last read or written here.
  isOnDisk(me: number, buddy: number, day: string, list: readonly HistoryRecord[]): boolean;
  // Writes the day's list as it stands now; false for a day never loaded, one never written, or
  // a write that failed.
  writeDay(me: number, buddy: number, day: string): Promise<boolean>;
}

const dayText = (list: readonly HistoryRecord[]) => JSON.stringify(list, null, 2);

// A day file's records, or none when the text is not a JSON array of objects.
function parseDayList(text: string): HistoryRecord[] | undefined {
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) && parsed.every(isRecordObject) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

export function createDayCache(now: () => number): DayCache {
  const lists = new Map<string, readonly HistoryRecord[]>();
  const loads = new Map<string, Promise<void>>();
  // The list each day file holds, as last read or written here.
  const listsOnDisk = new Map<string, readonly HistoryRecord[]>();
  // Days whose file could neither be read nor kept aside.
  const unwritableDays = new Set<string>();
  const paths = createPathCache();

  const dayPathOf = (me: number, buddy: number, day: string) =>
    paths.pathOf(dayCacheKey(me, buddy, day), () => dayFile(me, buddy, day));

  async function readDay(me: number, buddy: number, day: string): Promise<HistoryRecord[]> {
    const key = dayCacheKey(me, buddy, day);
    const path = await dayPathOf(me, buddy, day);
    const exists = await fileExists(path).catch(() => true);
    if (!exists) return [];
    let text: string;
    try {
      text = await readFileText(path);
    } catch {
      unwritableDays.add(key);
      return [];
    }
    const list = parseDayList(text);
    if (list) {
      listsOnDisk.set(key, list);
      return list;
    }
    // The host cannot rename: the damaged text is copied aside before the name is written again.
    try {
      await writeFileText(await corruptDayFile(me, buddy, day, now()), text);
    } catch {
      unwritableDays.add(key);
    }
    return [];
  }

  async function ensureDay(me: number, buddy: number, day: string): Promise<void> {
    const key = dayCacheKey(me, buddy, day);
    if (lists.has(key)) return;
    let loading = loads.get(key);
    if (!loading) {
      loading = readDay(me, buddy, day)
        .then((list) => void lists.set(key, list))
        .finally(() => loads.delete(key));
      loads.set(key, loading);
    }
    await loading;
  }

  async function writeDay(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    const list = lists.get(key);
    if (!list || unwritableDays.has(key)) return false;
    try {
      await writeFileText(await dayPathOf(me, buddy, day), dayText(list));
      listsOnDisk.set(key, list);
      return true;
    } catch {
      paths.forget(key);
      return false;
    }
  }

  return {
    ensureDay,
    list: (me, buddy, day) => lists.get(dayCacheKey(me, buddy, day)),
    setList: (me, buddy, day, list) => void lists.set(dayCacheKey(me, buddy, day), list),
    isUnwritable: (me, buddy, day) => unwritableDays.has(dayCacheKey(me, buddy, day)),
    isOnDisk: (me, buddy, day, list) => listsOnDisk.get(dayCacheKey(me, buddy, day)) === list,
    writeDay,
  };
}
