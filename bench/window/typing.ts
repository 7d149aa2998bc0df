// Typing in the composer of a chat window whose conversation holds 250 lines: a keystroke to the
// frame that shows it, and a fast burst of characters to the frame that shows the last. Measured
// inside the page: each character goes into the composer as the browser puts a typed one (the
// field's value set, an input event), and the time runs to the first frame after it
// (requestAnimationFrame, then a task, as in the buddies bench). Run with `bench/run.sh`.
import { waitFor } from "../../tests/e2e/harness/wait";
import { addUser, newWindowHandle, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";
import { seedConversation } from "./conversation";

const LINES = 250;
const KEYSTROKES = Number(process.env.KEYSTROKES ?? 100);
const BURST = Number(process.env.BURST ?? 500);
// A fast typist's pace, and a burst's (a held key, a paste typed out).
const KEY_APART_MS = 120;
const BURST_APART_MS = 5;

interface Typed {
  keys: number[];
  // From the burst's last character to the frame that shows the whole burst.
  burstTail: number;
  burstLength: number;
}

function typeInComposer(browser: WebdriverIO.Browser, keys: number, burst: number) {
  return browser.executeAsync(
    (
      count: number,
      burstCount: number,
      apart: number,
      burstApart: number,
      done: (typed: string) => void,
    ) => {
      // The composer may be drawn anew meanwhile: each character goes to the one in the page.
      const field = () => document.querySelector("textarea");
      const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
      const type = (char: string) => {
        const area = field();
        if (!area) return;
        setValue?.call(area, area.value + char);
        area.dispatchEvent(new InputEvent("input", { bubbles: true, data: char }));
      };
      const length = () => field()?.value.length ?? 0;
      const afterFrame = (then: (at: number) => void) =>
        requestAnimationFrame(() => setTimeout(() => then(performance.now()), 0));
      const keysTimes: number[] = [];
      const burstPhase = () => {
        const area = field();
        if (area) {
          setValue?.call(area, "");
          area.dispatchEvent(new InputEvent("input", { bubbles: true }));
        }
        let typed = 0;
        const next = () => {
          type(String.fromCharCode(97 + (typed % 26)));
          typed += 1;
          if (typed < burstCount) {
            setTimeout(next, burstApart);
            return;
          }
          const last = performance.now();
          const wanted = length();
          const check = () =>
            afterFrame((at) => {
              if (length() >= wanted) {
                done(
                  JSON.stringify({ keys: keysTimes, burstTail: at - last, burstLength: wanted }),
                );
              } else check();
            });
          check();
        };
        setTimeout(next, 200);
      };
      let i = 0;
      const key = () => {
        if (i === count) {
          burstPhase();
          return;
        }
        i += 1;
        const start = performance.now();
        type(i % 6 === 0 ? " " : "x");
        afterFrame((at) => {
          keysTimes.push(at - start);
          setTimeout(key, apart);
        });
      };
      // Once the composer is there (it may be drawn anew just after the lines).
      const until = performance.now() + 10_000;
      const begin = () => {
        if (field()) key();
        else if (performance.now() > until) done(`no composer in ${location.pathname}`);
        else setTimeout(begin, 10);
      };
      begin();
    },
    keys,
    burst,
    KEY_APART_MS,
    BURST_APART_MS,
  );
}

let typed: Typed | undefined;
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Typing Owner");
  const buddy = addUser(service, "Typing Buddy");
  service.control.linkBuddies(me, buddy);
  seedConversation(service, me, buddy, LINES);
  const client = await startSignedIn(display, service, me);
  const { browser } = client;
  await browser.setTimeout({ script: 600_000 });
  const row = `button[data-buddy-row="${buddy}"]`;
  await browser.$(row).waitForClickable({ timeout: 60_000 });
  const before = await browser.getWindowHandles();
  await browser.$(row).click();
  await browser.switchToWindow(await newWindowHandle(browser, before));
  await waitFor(
    `the ${LINES} lines`,
    () =>
      browser.execute(
        (lines: number) =>
          document.querySelectorAll("[data-testid=conversation] [data-line]").length >= lines &&
          document.querySelector("textarea:not([disabled])") !== null
            ? true
            : undefined,
        LINES,
      ),
    60_000,
  );
  const answer = await typeInComposer(browser, KEYSTROKES, BURST);
  if (!answer.startsWith("{")) throw new Error(answer);
  typed = JSON.parse(answer) as Typed;
  await client.stop();
});

if (typed) {
  const keys = summarize(typed.keys.slice(5));
  console.log(`keystroke to its frame, ${LINES} lines: ${spread(keys)}`);
  console.log(
    `${typed.burstLength} characters ${BURST_APART_MS} ms apart: the last shown ${typed.burstTail.toFixed(0)} ms after it was typed`,
  );
  report({
    name: `Typing with ${LINES} lines in the conversation: a keystroke to its frame`,
    ours: keys.median,
    unit: "ms",
    target: "≤ 16 ms",
    note: `median of ${keys.n}; p95 ${keys.p95.toFixed(1)} ms, max ${keys.max.toFixed(1)} ms`,
  });
  report({
    name: `Typing with ${LINES} lines: ${typed.burstLength} characters ${BURST_APART_MS} ms apart, the last typed to its frame`,
    ours: typed.burstTail,
    unit: "ms",
    target: "–",
  });
}

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
