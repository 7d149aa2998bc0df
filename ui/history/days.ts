// Day keys: the local calendar date of a time, YYYY-MM-DD, in the machine's time zone.

const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;

export const isDayKey = (value: string): boolean => DAY_KEY.test(value);

const two = (n: number) => String(n).padStart(2, "0");

export function dayKeyOf(ts: number): string {
  const date = new Date(ts);
  return `${String(date.getFullYear()).padStart(4, "0")}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

// Local midnight of the current day.
export function startOfTodayMs(nowMs: number = Date.now()): number {
  const date = new Date(nowMs);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

// Largest time a Date can hold.
const MAX_TIME = 8.64e15;

// A record's time as a number; 0, missing or unusable times give `now`.
export function timeOf(value: unknown, now: number): number {
  const ts = Number(value);
  return Number.isFinite(ts) && ts !== 0 && Math.abs(ts) <= MAX_TIME ? ts : now;
}

// A record's time for sorting: missing or unusable counts as 0.
export function sortTimeOf(value: unknown): number {
  const ts = Number(value);
  return Number.isFinite(ts) ? ts : 0;
}
