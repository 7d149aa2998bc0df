// The one way both programs' new windows are timed: a script run at the page's start (the client
// takes it from NUVIK_PAGE_PROBE in builds for tests, the floor from its window.create call) that
// notes, as window.benchLinesPaintedAt, the epoch time of the frame after the conversation first
// holds `count` lines.
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function linesPaintedProbe(count: number) {
  const page = window as unknown as { benchLinesPaintedAt?: number };
  const shown = () =>
    document.querySelectorAll("[data-testid=conversation] [data-line]").length >= count;
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    performance.mark("probe: lines in the page");
    requestAnimationFrame(() =>
      setTimeout(() => (page.benchLinesPaintedAt = performance.timeOrigin + performance.now()), 0),
    );
  });
  observer.observe(document, { childList: true, subtree: true });
}

// The bench's functions come through a compiler that may wrap them in `__name` calls.
export const linesProbeScript = (count: number) =>
  `(() => { const __name = (f) => f; (${linesPaintedProbe.toString()})(${String(count)}); })();`;

// The probe as a file, for the client's environment.
export function writeLinesProbe(count: number): string {
  const path = join(tmpdir(), `nuvik-lines-probe-${String(process.pid)}.js`);
  writeFileSync(path, linesProbeScript(count));
  return path;
}

// In the new window (the current one): the probe's time, once it has one; null after `timeoutMs`.
export const linesPaintedAt = (browser: WebdriverIO.Browser, timeoutMs = 30_000) =>
  browser.executeAsync((limit: number, done: (at: number | null) => void) => {
    const page = window as unknown as { benchLinesPaintedAt?: number };
    const until = Date.now() + limit;
    const poll = () => {
      if (page.benchLinesPaintedAt !== undefined) done(page.benchLinesPaintedAt);
      else if (Date.now() > until) done(null);
      else setTimeout(poll, 5);
    };
    poll();
  }, timeoutMs);
