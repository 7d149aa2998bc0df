// Hour and minute on a 24-hour clock, in the order and separator of a locale (the web view's own
// when none is named). One formatter per locale serves the page: making one costs the web view
// far more time and memory than a format.
const formats = new Map<string, Intl.DateTimeFormat>();

export function formatClock(ts: number | Date, locale?: string): string {
  const key = locale ?? "";
  let format = formats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, {
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
    });
    formats.set(key, format);
  }
  return format.format(ts);
}
