// Opening a conversation whose history holds 10,000 records, against the same with 50: a click on
// the buddy in the main window to the chat window painted with the newest history line. The chat
// window asks for the last 250 records, so the large one draws 250 lines and the small one 50.
// The two buddies alternate; the first round is not counted. Run with `bench/run.sh`.
import { handlesByLabel } from "../../tests/e2e/harness/bridge";
import {
  addUser,
  armClickClock,
  closeWindowAndReturn,
  newWindowHandle,
  readClickClock,
  startSignedIn,
} from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";
import { seedConversation, waitForShown } from "../window/conversation";

const rounds = Number(process.env.ROUNDS ?? 8);
const SMALL = 50;
const LARGE = Number(process.env.HISTORY ?? 10_000);

const times = new Map<number, number[]>([
  [SMALL, []],
  [LARGE, []],
]);
const lines = new Map<number, number>();
let late = 0;
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "History Owner");
  const small = addUser(service, "History Short");
  const large = addUser(service, "History Long");
  service.control.linkBuddies(me, small);
  service.control.linkBuddies(me, large);
  seedConversation(service, me, small, SMALL);
  seedConversation(service, me, large, LARGE);

  const client = await startSignedIn(display, service, me);
  const { browser } = client;
  await browser.setTimeout({ script: 120_000 });
  const main = (await handlesByLabel(browser)).get("main") ?? "";

  const open = async (buddy: number, count: number) => {
    await browser.switchToWindow(main);
    const row = `button[data-buddy-row="${buddy}"]`;
    await browser.$(row).waitForClickable({ timeout: 60_000 });
    await armClickClock(browser);
    const before = await browser.getWindowHandles();
    await browser.$(row).click();
    const handle = await newWindowHandle(browser, before);
    await browser.switchToWindow(handle);
    const shownAt = await waitForShown(browser, { lastEnding: `#${count - 1}` });
    lines.set(
      count,
      await browser.execute(
        () => document.querySelectorAll("[data-testid=conversation] [data-line]").length,
      ),
    );
    await browser.switchToWindow(main);
    const clickAt = await readClickClock(browser);
    await closeWindowAndReturn(browser, handle, main);
    if (clickAt === undefined) throw new Error("the click was not seen");
    return { ms: shownAt.at - clickAt, late: shownAt.late };
  };

  for (let round = 0; round <= rounds; round += 1) {
    const order: [number, number][] =
      round % 2 === 0
        ? [
            [small, SMALL],
            [large, LARGE],
          ]
        : [
            [large, LARGE],
            [small, SMALL],
          ];
    for (const [buddy, count] of order) {
      const { ms, late: timedLate } = await open(buddy, count);
      if (round === 0) continue;
      if (timedLate) late += 1;
      times.get(count)?.push(ms);
    }
  }
  await client.stop();
});

const short = summarize(times.get(SMALL) ?? []);
const long = summarize(times.get(LARGE) ?? []);
console.log(`open with ${SMALL} records (${lines.get(SMALL)} lines shown): ${spread(short)}`);
console.log(`open with ${LARGE} records (${lines.get(LARGE)} lines shown): ${spread(long)}`);
if (late > 0) console.log(`rounds timed late (line shown before the observer): ${late}`);
report({
  name: `Scale: open a conversation of ${LARGE} records (250 lines drawn), vs one of ${SMALL} (${SMALL} lines)`,
  ours: long.median,
  floor: short.median,
  unit: "ms",
  target: `≤ 1.5 × the open with ${SMALL}`,
  bound: 1.5,
  note: `medians of ${long.n} and ${short.n} rounds`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
