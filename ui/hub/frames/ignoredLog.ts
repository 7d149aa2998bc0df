// The log lines of dropped frames, a few per second at most: a service that sends thousands of
// bad frames must not make the page spend its time writing them out.
export const IGNORED_LINES_PER_WINDOW = 5;
export const IGNORED_WINDOW_MS = 1_000;

export interface IgnoredLog {
  (reason: string): void;
}

export function createIgnoredLog(
  write: (line: string) => void = (line) => console.warn(line),
  now: () => number = Date.now,
): IgnoredLog {
  let windowStart = -Infinity;
  let written = 0;
  let skipped = 0;
  return (reason) => {
    const at = now();
    if (at - windowStart >= IGNORED_WINDOW_MS) {
      if (skipped > 0) write(`[WebSocket] Ignored ${skipped} more frames`);
      windowStart = at;
      written = 0;
      skipped = 0;
    }
    if (written < IGNORED_LINES_PER_WINDOW) {
      written += 1;
      write(`[WebSocket] Ignored frame: ${reason}`);
    } else {
      skipped += 1;
    }
  };
}
