// The conversation the window benchmarks open: seeded on the stand-in, watched in the page.
import type { StandIn } from "../../tests/e2e/harness/service";

const WORDS = [
  "sure",
  "see you at",
  "the build",
  "is green",
  "lunch?",
  "ok :)",
  "pushed it",
  "now",
];

// `count` messages between the two, alternately from each, acknowledged already (so nothing is
// delivered again when a client connects); the history answers them in this order.
export function seedConversation(service: StandIn, me: number, buddy: number, count: number) {
  for (let i = 0; i < count; i += 1) {
    const body = `${WORDS[i % WORDS.length]} ${WORDS[(i * 3) % WORDS.length]} #${i}`;
    const [fromUserId, toUserId] = i % 2 === 0 ? [buddy, me] : [me, buddy];
    service.control.sendMessage({ fromUserId, toUserId, body, acknowledged: true });
  }
}

// What the conversation must show: this many lines, or a line whose text ends so among its last three.
export type Wanted = { lines: number } | { lastEnding: string };

// In the current (just opened) window: the epoch time of the first frame after the conversation
// shows what is wanted. When it showed it already before this was called, that is the first
// paint when the page has not painted yet, else the frame after the call: later than the lines
// came, an upper bound (`late`).
export function waitForShown(
  browser: WebdriverIO.Browser,
  wanted: Wanted,
): Promise<{ at: number; late: boolean }> {
  return browser.executeAsync(
    (want: Wanted, done: (shown: { at: number; late: boolean }) => void) => {
      const shown = () =>
        "lines" in want
          ? document.querySelectorAll("[data-testid=conversation] [data-line]").length >= want.lines
          : [...document.querySelectorAll("[data-testid=conversation] [data-testid=message-body]")]
              .slice(-3)
              .some((body) => body.textContent?.trim().endsWith(want.lastEnding));
      const afterFrame = (late: boolean) =>
        requestAnimationFrame(() =>
          setTimeout(() => done({ at: performance.timeOrigin + performance.now(), late }), 0),
        );
      if (shown()) {
        // Not painted yet: the first paint is the one that shows them.
        const firstPaint = () => performance.getEntriesByName("first-contentful-paint")[0];
        if (firstPaint()) {
          afterFrame(true);
          return;
        }
        const poll = () => {
          const paint = firstPaint();
          if (paint) done({ at: performance.timeOrigin + paint.startTime, late: false });
          else setTimeout(poll, 2);
        };
        poll();
        return;
      }
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        afterFrame(false);
      });
      observer.observe(document.documentElement, { childList: true, subtree: true });
    },
    wanted,
  );
}
