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

// In the current (just opened) window: the epoch time of the first frame after the conversation
// holds `count` lines. When it held them already before this was called, the time is that of
// the frame after the call: later than the lines came, an upper bound (`late`).
export function waitForConversation(
  browser: WebdriverIO.Browser,
  count: number,
): Promise<{ at: number; late: boolean }> {
  return browser.executeAsync(
    (wanted: number, done: (shown: { at: number; late: boolean }) => void) => {
      const shown = () =>
        document.querySelectorAll("[data-testid=conversation] [data-line]").length;
      const afterFrame = (late: boolean) =>
        requestAnimationFrame(() =>
          setTimeout(() => done({ at: performance.timeOrigin + performance.now(), late }), 0),
        );
      if (shown() >= wanted) {
        afterFrame(true);
        return;
      }
      const observer = new MutationObserver(() => {
        if (shown() < wanted) return;
        observer.disconnect();
        afterFrame(false);
      });
      observer.observe(document.documentElement, { childList: true, subtree: true });
    },
    count,
  );
}
