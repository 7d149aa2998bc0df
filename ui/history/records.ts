// Day lists: the cap, ids, and the merge that migrations use.
import { dayKeyOf, sortTimeOf, timeOf } from "./days";
import type { HistoryRecord } from "./types";

// Entries one day file keeps; of a longer list, the last ones.
export const DAY_FILE_CAP = 250;

export const keepLastDayFileEntries = <T>(list: readonly T[]): T[] =>
  list.length > DAY_FILE_CAP ? list.slice(list.length - DAY_FILE_CAP) : [...list];

export const dayCacheKey = (me: number, buddy: number, day: string): string =>
  `${me}:${buddy}:${day}`;

// A record's id as text; "" when it has none.
export function idOf(record: unknown): string {
  if (typeof record !== "object" || record === null) return "";
  const id = (record as Record<string, unknown>).id;
  return id === undefined || id === null ? "" : String(id);
}

export const isRecordObject = (value: unknown): value is HistoryRecord =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// What stands for a record when merging: its id, or its whole text when it has none.
const mergeKeyOf = (record: HistoryRecord): string => {
  const id = idOf(record);
  return id !== "" ? `id:${id}` : `text:${JSON.stringify(record)}`;
};

// The day's records with the incoming ones added, sorted by time (stable, held records first)
// and capped. An incoming record is left out only for a held one of the same id (or, without an
// id, the same text), each held record standing for one incoming record: records repeated in
// the incoming list all stay, and merging the same records again adds nothing.
export function mergeById(
  held: readonly HistoryRecord[],
  incoming: readonly HistoryRecord[],
): HistoryRecord[] {
  const heldCounts = new Map<string, number>();
  for (const record of held) {
    const key = mergeKeyOf(record);
    heldCounts.set(key, (heldCounts.get(key) ?? 0) + 1);
  }
  const added = incoming.filter((record) => {
    const key = mergeKeyOf(record);
    const left = heldCounts.get(key) ?? 0;
    if (left === 0) return true;
    heldCounts.set(key, left - 1);
    return false;
  });
  const merged = [...held, ...added];
  merged.sort((a, b) => sortTimeOf(a.ts) - sortTimeOf(b.ts));
  return keepLastDayFileEntries(merged);
}

// Records by day, in ascending order of the day keys; a record without a usable time counts as
// written `now`.
export function groupByDay(
  records: readonly HistoryRecord[],
  now: number,
): [day: string, records: HistoryRecord[]][] {
  const days = new Map<string, HistoryRecord[]>();
  for (const record of records) {
    const day = dayKeyOf(timeOf(record.ts, now));
    const list = days.get(day);
    if (list) list.push(record);
    else days.set(day, [record]);
  }
  return [...days].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}
