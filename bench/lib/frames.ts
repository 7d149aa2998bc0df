// Animation frames a page draws, measured inside the page (requestAnimationFrame), where a
// driver round trip would swamp the figure.

const FRAME_MS = 1000 / 60;

// The gaps between animation frames over `ms`.
export function frameGaps(browser: WebdriverIO.Browser, ms: number): Promise<number[]> {
  return browser.executeAsync((span: number, done: (gaps: number[]) => void) => {
    const gaps: number[] = [];
    let last = 0;
    const end = performance.now() + span;
    const frame = (at: number) => {
      if (last > 0) gaps.push(at - last);
      last = at;
      if (at < end) requestAnimationFrame(frame);
      else done(gaps);
    };
    requestAnimationFrame(frame);
  }, ms);
}

// Frames missed at 60 Hz: a gap of two frame times stands for one missed frame, and so on.
export const dropped = (gaps: readonly number[]): number =>
  gaps.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / FRAME_MS) - 1), 0);
