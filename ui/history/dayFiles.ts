// The day lists in memory and their files: one load per day, delayed and chained writes, and
// the two notes of a day, which only move forward: "latest.json", and the day it owes while the
// conversation's older file cannot be migrated (its writing would end the migrations).
import { fileExists, readFileText, writeFileText } from "../foundation";
import { isDayKey } from "./days";
import { corruptDayFile, dayFile, latestDayFile, owedLatestDayFile } from "./paths";
import { dayCacheKey, isRecordObject, mergeById } from "./records";
import type { HistoryRecord } from "./types";

export const FLUSH_DELAY_MS = 250;

// "latest": latest.json; "owed": the day latest.json owes.
export type DayNote = "latest" | "owed";

export interface DayFiles {
  // Loads the day's list once; callers read it with `list` right after, in the same step.
  ensureDay(me: number, buddy: number, day: string): Promise<void>;
  list(me: number, buddy: number, day: string): readonly HistoryRecord[] | undefined;
  setList(me: number, buddy: number, day: string, list: readonly HistoryRecord[]): void;
  flushDay(me: number, buddy: number, day: string): Promise<boolean>;
  // Arms the day's write unless one is armed; settles, true when written, once that write ends.
  scheduleDayFlush(me: number, buddy: number, day: string): Promise<boolean>;
  // Settles once what the day holds now has been written, or its write has failed.
  whenWritten(me: number, buddy: number, day: string): Promise<boolean>;
  // Merges by id into the day and writes the file now; fails when the file is not written.
  mergeIntoDay(
    me: number,
    buddy: number,
    day: string,
    records: readonly HistoryRecord[],
  ): Promise<void>;
  readLatestDay(me: number, buddy: number, note?: DayNote): Promise<string | undefined>;
  // Writes only when `day` is later than the day the note names; a failure goes to the caller.
  writeLatestDay(me: number, buddy: number, day: string, note?: DayNote): Promise<void>;
  // Writes every pending day now and waits for every write, also those already running.
  flushAll(pendingWork: () => readonly Promise<unknown>[]): Promise<void>;
}

const dayText = (list: readonly HistoryRecord[]) => JSON.stringify(list, null, 2);

const sameRecords = (a: readonly HistoryRecord[], b: readonly HistoryRecord[]) =>
  a.length === b.length && a.every((record, i) => record === b[i]);

// A day file's records, or none when the text is not a JSON array of objects.
function parseDayList(text: string): HistoryRecord[] | undefined {
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) && parsed.every(isRecordObject) ? parsed : undefined;
  } catch {
    return undefined;
  }
}

function parseLatestDay(text: string): string | undefined {
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isRecordObject(parsed) || parsed.day === undefined || parsed.day === null)
      return undefined;
    const day = String(parsed.day).trim();
    return isDayKey(day) ? day : undefined;
  } catch {
    return undefined;
  }
}

export function createDayFiles(now: () => number): DayFiles {
  const dayCacheRef = new Map<string, readonly HistoryRecord[]>();
  const dayFlushTimersRef = new Map<string, ReturnType<typeof setTimeout>>();
  // The armed writes' outcomes, by day key, until each write has started.
  const armedFlushes = new Map<
    string,
    { done: Promise<boolean>; start: (written: Promise<boolean>) => void }
  >();
  const dayWriteChainsRef = new Map<string, Promise<boolean>>();
  const dayLoads = new Map<string, Promise<void>>();
  // The list each day file holds, as last read or written here.
  const listsOnDisk = new Map<string, readonly HistoryRecord[]>();
  // Days whose file could neither be read nor kept aside: never written.
  const unwritableDays = new Set<string>();
  // Per conversation and note: the day it names, as last read or written here.
  const latestDays = new Map<string, string>();
  const latestChains = new Map<string, Promise<unknown>>();
  // File paths by key, each asked for once: building one makes its folders, a host call per
  // step. A failed write forgets its path, so that the next one makes the folders again.
  const paths = new Map<string, Promise<string>>();

  function pathOnce(key: string, build: () => Promise<string>): Promise<string> {
    let path = paths.get(key);
    if (!path) {
      path = build();
      paths.set(key, path);
      path.catch(() => paths.delete(key));
    }
    return path;
  }

  const dayPathOf = (me: number, buddy: number, day: string) =>
    pathOnce(dayCacheKey(me, buddy, day), () => dayFile(me, buddy, day));
  const notePathOf = (me: number, buddy: number, note: DayNote) =>
    pathOnce(`${me}:${buddy}:${note}`, () =>
      note === "latest" ? latestDayFile(me, buddy) : owedLatestDayFile(me, buddy),
    );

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
    if (dayCacheRef.has(key)) return;
    let loading = dayLoads.get(key);
    if (!loading) {
      loading = readDay(me, buddy, day)
        .then((list) => void dayCacheRef.set(key, list))
        .finally(() => dayLoads.delete(key));
      dayLoads.set(key, loading);
    }
    await loading;
  }

  function flushDay(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    const previous = dayWriteChainsRef.get(key) ?? Promise.resolve(true);
    const write = previous.then(async () => {
      const list = dayCacheRef.get(key);
      // A day never loaded is never written, and neither is one whose file could not be kept.
      if (!list || unwritableDays.has(key)) return false;
      try {
        await writeFileText(await dayPathOf(me, buddy, day), dayText(list));
        listsOnDisk.set(key, list);
        return true;
      } catch {
        paths.delete(key);
        return false;
      }
    });
    dayWriteChainsRef.set(key, write);
    return write;
  }

  // The first change arms the timer and later ones wait for it: a steady stream of receipts
  // is written every FLUSH_DELAY_MS, not only once it stops.
  function startArmedFlush(key: string, me: number, buddy: number, day: string): void {
    clearTimeout(dayFlushTimersRef.get(key));
    dayFlushTimersRef.delete(key);
    const armed = armedFlushes.get(key);
    armedFlushes.delete(key);
    const written = flushDay(me, buddy, day);
    armed?.start(written);
  }

  function scheduleDayFlush(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    if (unwritableDays.has(key)) return Promise.resolve(false);
    const armed = armedFlushes.get(key);
    if (armed) return armed.done;
    let start: (written: Promise<boolean>) => void = () => undefined;
    const done = new Promise<boolean>((resolve) => {
      start = (written) => resolve(written);
    });
    armedFlushes.set(key, { done, start });
    dayFlushTimersRef.set(
      key,
      setTimeout(() => startArmedFlush(key, me, buddy, day), FLUSH_DELAY_MS),
    );
    return done;
  }

  function whenWritten(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    return armedFlushes.get(key)?.done ?? dayWriteChainsRef.get(key) ?? Promise.resolve(true);
  }

  async function mergeIntoDay(
    me: number,
    buddy: number,
    day: string,
    records: readonly HistoryRecord[],
  ): Promise<void> {
    await ensureDay(me, buddy, day);
    const key = dayCacheKey(me, buddy, day);
    if (unwritableDays.has(key)) throw new Error("the day file cannot be written");
    const held = dayCacheRef.get(key) ?? [];
    const merged = mergeById(held, records);
    // A migration tried again finds the days it wrote before as they were: nothing to write.
    if (listsOnDisk.get(key) === held && sameRecords(merged, held)) return;
    dayCacheRef.set(key, merged);
    if (!(await flushDay(me, buddy, day))) throw new Error("the day file was not written");
  }

  async function readNoteFile(me: number, buddy: number, note: DayNote) {
    const path = await notePathOf(me, buddy, note);
    if (!(await fileExists(path).catch(() => false))) return undefined;
    try {
      return parseLatestDay(await readFileText(path));
    } catch {
      return undefined;
    }
  }

  const noteKey = (me: number, buddy: number, note: DayNote) => `${me}:${buddy}:${note}`;

  async function readLatestDay(
    me: number,
    buddy: number,
    note: DayNote = "latest",
  ): Promise<string | undefined> {
    const key = noteKey(me, buddy, note);
    await latestChains.get(key);
    try {
      return latestDays.get(key) ?? (await readNoteFile(me, buddy, note));
    } catch {
      return undefined;
    }
  }

  function writeLatestDay(
    me: number,
    buddy: number,
    day: string,
    note: DayNote = "latest",
  ): Promise<void> {
    const key = noteKey(me, buddy, note);
    const write = (latestChains.get(key) ?? Promise.resolve()).then(async () => {
      const named = latestDays.get(key) ?? (await readNoteFile(me, buddy, note));
      if (named !== undefined) {
        latestDays.set(key, named);
        if (day <= named) return;
      }
      try {
        await writeFileText(await notePathOf(me, buddy, note), JSON.stringify({ day }, null, 2));
      } catch (error) {
        paths.delete(key);
        throw error;
      }
      latestDays.set(key, day);
    });
    latestChains.set(
      key,
      write.catch(() => undefined),
    );
    return write;
  }

  async function flushAll(pendingWork: () => readonly Promise<unknown>[]): Promise<void> {
    for (let round = 0; round < 100; round += 1) {
      await Promise.allSettled(pendingWork());
      for (const key of [...dayFlushTimersRef.keys()]) {
        const [me, buddy, day] = key.split(":");
        startArmedFlush(key, Number(me), Number(buddy), day ?? "");
      }
      const writes = [...dayWriteChainsRef.values(), ...latestChains.values()];
      await Promise.allSettled(writes);
      const after = [...dayWriteChainsRef.values(), ...latestChains.values()];
      const settled =
        dayFlushTimersRef.size === 0 &&
        pendingWork().length === 0 &&
        after.length === writes.length &&
        after.every((write, i) => write === writes[i]);
      if (settled) return;
    }
  }

  return {
    ensureDay,
    list: (me, buddy, day) => dayCacheRef.get(dayCacheKey(me, buddy, day)),
    setList: (me, buddy, day, list) => void dayCacheRef.set(dayCacheKey(me, buddy, day), list),
    flushDay,
    scheduleDayFlush,
    whenWritten,
    mergeIntoDay,
    readLatestDay,
    writeLatestDay,
    flushAll,
  };
}
