// Where a window's time goes, from the page's own timeline: navigation, each file of the page,
// the document's parse, the first paint. Each mark is in ms from the click. Printed by
// `open.ts` when PHASES is set.
import { fixed, summarize } from "../lib/stats";

export type Phases = Record<string, number>;

// In the current (just opened) window: the page's marks, as epoch times.
export function readPhases(browser: WebdriverIO.Browser): Promise<Phases> {
  return browser.execute(() => {
    const at = (t: number) => performance.timeOrigin + t;
    const marks: Record<string, number> = { "navigation start": performance.timeOrigin };
    const [navigation] = performance.getEntriesByType(
      "navigation",
    ) as PerformanceNavigationTiming[];
    if (navigation) {
      marks["page: response end"] = at(navigation.responseEnd);
      marks["page: parsed (interactive)"] = at(navigation.domInteractive);
      marks["page: DOMContentLoaded end"] = at(navigation.domContentLoadedEventEnd);
    }
    for (const entry of performance.getEntriesByType("resource") as PerformanceResourceTiming[]) {
      const name = entry.name.replace(/^.*\/assets\//, "").replace(/-[\w-]{8}\.js$/, ".js");
      marks[`file ${name}: asked`] = at(entry.startTime);
      marks[`file ${name}: there`] = at(entry.responseEnd);
    }
    // A mark made again is named with its count: "#2", "#3".
    const count = (name: string, into: Record<string, number>) => {
      let key = name;
      for (let n = 2; key in into; n += 1) key = `${name} #${n}`;
      return key;
    };
    for (const entry of performance.getEntriesByType("mark")) {
      marks[count(`mark ${entry.name}`, marks)] = at(entry.startTime);
    }
    const paint = performance.getEntriesByName("first-contentful-paint")[0];
    if (paint) marks["first contentful paint"] = at(paint.startTime);
    return marks;
  });
}

// The user-timing marks of the window that opened the new one, as epoch times; they are cleared,
// so that each round reads its own.
export function readOpenerMarks(browser: WebdriverIO.Browser): Promise<Phases> {
  return browser.execute(() => {
    const marks: Record<string, number> = {};
    for (const entry of performance.getEntriesByType("mark")) {
      let key = `opener mark ${entry.name}`;
      for (let n = 2; key in marks; n += 1) key = `opener mark ${entry.name} #${n}`;
      marks[key] = performance.timeOrigin + entry.startTime;
    }
    performance.clearMarks();
    return marks;
  });
}

// One line per mark: the median (p25–p75) in ms from the click, in the order of the medians.
export function printPhases(title: string, rounds: readonly { clickAt: number; marks: Phases }[]) {
  const names = new Set(rounds.flatMap((round) => Object.keys(round.marks)));
  const lines = [...names].map((name) => {
    const values = rounds
      .map((round) => (round.marks[name] ?? NaN) - round.clickAt)
      .filter(Number.isFinite);
    return { name, summary: summarize(values) };
  });
  lines.sort((a, b) => a.summary.median - b.summary.median);
  console.log(`${title}, ms from the click (median, p25–p75, n):`);
  for (const { name, summary } of lines) {
    console.log(
      `  ${fixed(summary.median, 0).padStart(5)}  (${fixed(summary.p25, 0)}–${fixed(summary.p75, 0)}, ${summary.n})  ${name}`,
    );
  }
}
