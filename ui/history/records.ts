// Day lists: the cap, ids, and the merge that migrations use.
import { dayKeyOf, sortTimeOf, timeOf } from "./days";
import type { HistoryRecord } from "./types";

export const DAY_FILE_CAP = 250;

export const keepLast250 = <T>(list: readonly T[]): T[] =>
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

// The records of both lists, each id once (the first one met wins, records already in `held`
// first), sorted by time (stable) and capped. Records without an id are all kept.
export function mergeById(
  held: readonly HistoryRecord[],
  incoming: readonly HistoryRecord[],
): HistoryRecord[] {
  const seen = new Set<string>();
  const merged: HistoryRecord[] = [];
  for (const record of [...held, ...incoming]) {
    const id = idOf(record);
    if (id !== "") {
      if (seen.has(id)) continue;
      seen.add(id);
    }
    merged.push(record);
  }
  merged.sort((a, b) => sortTimeOf(a.ts) - sortTimeOf(b.ts));
  return keepLast250(merged);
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
