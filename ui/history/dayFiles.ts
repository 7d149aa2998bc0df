// A conversation's day files, as the store uses them: the day lists in memory, when they are
// written, and the two notes of a day. Each of these has its own unit; this joins them and adds
// the migrations' merge, which writes at once.
import { createDayCache } from "./dayCache";
import { createDayNotes, type DayNote } from "./dayNotes";
import { createFlushSchedule } from "./flushSchedule";
import { mergeById } from "./records";
import type { HistoryRecord } from "./types";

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

const sameRecords = (a: readonly HistoryRecord[], b: readonly HistoryRecord[]) =>
  a.length === b.length && a.every((record, i) => record === b[i]);

export function createDayFiles(now: () => number): DayFiles {
  const cache = createDayCache(now);
  const schedule = createFlushSchedule(cache.writeDay);
  const notes = createDayNotes();

  async function mergeIntoDay(
    me: number,
    buddy: number,
    day: string,
    records: readonly HistoryRecord[],
  ): Promise<void> {
    await cache.ensureDay(me, buddy, day);
    if (cache.isUnwritable(me, buddy, day)) throw new Error("the day file cannot be written");
    const held = cache.list(me, buddy, day) ?? [];
    const merged = mergeById(held, records);
    // A migration tried again finds the days it wrote before as they were: nothing to write.
    if (cache.isOnDisk(me, buddy, day, held) && sameRecords(merged, held)) return;
    cache.setList(me, buddy, day, merged);
    if (!(await schedule.flushDay(me, buddy, day))) throw new Error("the day file was not written");
  }

  return {
    ensureDay: cache.ensureDay,
    list: cache.list,
    setList: cache.setList,
    flushDay: schedule.flushDay,
    // A day that is never written arms no write.
    scheduleDayFlush: (me, buddy, day) =>
      cache.isUnwritable(me, buddy, day)
        ? Promise.resolve(false)
        : schedule.scheduleDayFlush(me, buddy, day),
    whenWritten: schedule.whenWritten,
    mergeIntoDay,
    readLatestDay: notes.readLatestDay,
    writeLatestDay: notes.writeLatestDay,
    flushAll: (pendingWork) => schedule.flushAll(pendingWork, notes.writes),
  };
}
