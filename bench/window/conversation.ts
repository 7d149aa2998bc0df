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
// holds `count` lines, or undefined when it held them already before this was called.
export function waitForConversation(
  browser: WebdriverIO.Browser,
  count: number,
): Promise<number | undefined> {
  return browser
    .executeAsync((wanted: number, done: (at: number | null) => void) => {
      const shown = () =>
        document.querySelectorAll("[data-testid=conversation] [data-line]").length;
      if (shown() >= wanted) {
        done(null);
        return;
      }
      const observer = new MutationObserver(() => {
        if (shown() < wanted) return;
        observer.disconnect();
        requestAnimationFrame(() =>
          setTimeout(() => done(performance.timeOrigin + performance.now()), 0),
        );
      });
      observer.observe(document.documentElement, { childList: true, subtree: true });
    }, count)
    .then((at) => at ?? undefined);
}
