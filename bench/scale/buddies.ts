// The main window with 5,000 buddies: a search keystroke to the list redrawn, and presence updates
// at 200 a second against the frames the page draws meanwhile. Both are measured inside the page
// (performance.now, requestAnimationFrame), where a driver round trip would swamp the figure.
// Run with `bench/run.sh` (not a test).
import { waitFor } from "../../tests/e2e/harness/wait";
import { addUser, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { dropped, frameGaps } from "../lib/frames";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";

const BUDDIES = Number(process.env.BUDDIES ?? 5000);
const RATE = 200; // presence updates a second
const SECONDS = Number(process.env.PRESENCE_SECONDS ?? 10);
const TICK_MS = 50;
const QUERIES = ["s", "sc", "sca", "scale b", "scale buddy 1", "scale buddy 12", "scale buddy 123"];

// Types each query's characters one at a time, then clears the field; for each keystroke the time
// from the input event to the frame after the list changed. The rows in the page after that frame
// must all match the query, and there must be some: else the list was not redrawn in time.
async function searchKeystrokes(browser: WebdriverIO.Browser, queries: string[]) {
  type Result = { times: number[]; failure: string };
  const result = await browser.executeAsync((typed: string[], done: (result: Result) => void) => {
    const field = document.querySelector<HTMLInputElement>("input[type=search]");
    if (!field) throw new Error("no search field");
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    const steps: string[] = [];
    for (const query of typed) {
      for (let i = 1; i <= query.length; i += 1) steps.push(query.slice(0, i));
      steps.push("");
    }
    const times: number[] = [];
    const next = () => {
      const text = steps.shift();
      if (text === undefined) {
        done({ times, failure: "" });
        return;
      }
      const start = performance.now();
      setValue?.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
      requestAnimationFrame(() =>
        setTimeout(() => {
          times.push(performance.now() - start);
          const names = [...document.querySelectorAll("button[data-buddy-row] strong")].map(
            (row) => row.textContent?.toLowerCase() ?? "",
          );
          if (names.length === 0 || names.some((name) => !name.includes(text))) {
            done({ times, failure: `after "${text}": ${names.length} rows, not all matching` });
            return;
          }
          setTimeout(next, 100);
        }, 0),
      );
    };
    next();
  }, queries);
  if (result.failure !== "") throw new Error(`search keystrokes: ${result.failure}`);
  return result.times;
}

const search: number[] = [];
const idle: number[] = [];
const busy: number[] = [];
let updates = 0;
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Scale Owner");
  const buddies: number[] = [];
  for (let i = 0; i < BUDDIES; i += 1) {
    const buddy = addUser(service, `Scale Buddy ${String(i).padStart(4, "0")}`);
    service.control.linkBuddies(me, buddy);
    buddies.push(buddy);
  }
  for (const [i, buddy] of buddies.entries()) {
    if (i % 3 !== 0) service.control.setPresence(buddy, { state: i % 2 ? "online" : "away" });
  }
  const client = await startSignedIn(display, service, me, { timeoutMs: 120_000 });
  const { browser } = client;
  await browser.setTimeout({ script: 600_000 });
  // The list draws only the rows in view; its heading counts them all.
  await waitFor(
    "the whole buddy list",
    () =>
      browser
        .execute(() => document.querySelector("h3")?.textContent ?? "")
        .then((heading) => (heading.includes(`(${BUDDIES}/${BUDDIES})`) ? true : undefined)),
    180_000,
    200,
  );

  await searchKeystrokes(browser, QUERIES.slice(0, 2));
  search.push(...(await searchKeystrokes(browser, QUERIES)));

  idle.push(...(await frameGaps(browser, SECONDS * 1000)));
  let tick = 0;
  const timer = setInterval(() => {
    for (let i = 0; i < (RATE * TICK_MS) / 1000; i += 1) {
      const buddy = buddies[(tick * 7919 + i * 104_729) % buddies.length] ?? me;
      service.control.setPresence(buddy, {
        state: (tick + i) % 2 ? "online" : "busy",
        note: `note ${tick}`,
      });
      updates += 1;
    }
    tick += 1;
  }, TICK_MS);
  try {
    busy.push(...(await frameGaps(browser, SECONDS * 1000)));
  } finally {
    clearInterval(timer);
  }
  await client.stop();
});

const keys = summarize(search);
console.log(`search keystroke to redrawn list (${BUDDIES} buddies): ${spread(keys)}`);
const idleGaps = summarize(idle);
const busyGaps = summarize(busy);
console.log(`frames idle: ${idle.length + 1}, gaps ${spread(idleGaps)}, missed ${dropped(idle)}`);
console.log(
  `frames with ${updates} presence updates in ${SECONDS} s: ${busy.length + 1}, ` +
    `gaps ${spread(busyGaps)}, missed ${dropped(busy)}`,
);
report({
  name: `Scale: search keystroke to list redrawn, ${BUDDIES} buddies`,
  ours: keys.median,
  unit: "ms",
  target: "≤ 16 ms",
  note: `median of ${keys.n}; p95 ${keys.p95.toFixed(1)} ms, max ${keys.max.toFixed(1)} ms`,
});
report({
  name: `Scale: frames missed during ${RATE} presence updates/s for ${SECONDS} s`,
  ours: dropped(busy),
  floor: dropped(idle),
  unit: "frames",
  target: "0 (idle page as floor)",
  note: `longest gap ${busyGaps.max.toFixed(0)} ms (idle ${idleGaps.max.toFixed(0)} ms)`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
