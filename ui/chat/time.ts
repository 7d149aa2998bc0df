// The conversation's two time formats and the local day.

export function startOfTodayMs(now: number = Date.now()): number {
  const day = new Date(now);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

const two = (value: number) => String(value).padStart(2, "0");

// YYYY-MM-DD of the local calendar date.
export function localDate(ts: number): string {
  const date = new Date(ts);
  if (Number.isNaN(date.getTime())) throw new RangeError("invalid time");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

// Hour and minute in the order and separator of the system's locale, on a 24-hour clock. The
// format is made once per page: making one costs about a millisecond, a line's render less.
let clockFormat: Intl.DateTimeFormat | undefined;

function localeClock(ts: number): string {
  clockFormat ??= new Intl.DateTimeFormat(undefined, {
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  });
  return clockFormat.format(new Date(ts));
}

export function formatMessageTime(ts: number | undefined, now: number = Date.now()): string {
  if (!ts) return "";
  try {
    const clock = localeClock(ts);
    return ts < startOfTodayMs(now) ? `${localDate(ts)} ${clock}` : clock;
  } catch {
    return "";
  }
}

export function formatFullTimestamp(ts: number | undefined): string {
  if (!ts) return "";
  try {
    const date = new Date(ts);
    const clock = [date.getHours(), date.getMinutes(), date.getSeconds()].map(two).join(":");
    return `${localDate(ts)} ${clock}`;
  } catch {
    return "";
  }
}
