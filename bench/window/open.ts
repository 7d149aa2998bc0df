// A click on a buddy in the main window to the chat window's conversation painted with its 50
// history lines, against two floors: the bare floor opening a second, related view of the same
// page (the chat page) from a click, to its first paint; and the same-path floor, whose chat view
// also asks the first view for the 50 lines through the floor's bus and draws them as plain
// elements (`samePathFloor.ts`), to the frame after them. Each round opens all three, in an order
// that turns from round to round; the first round is not counted. Run with `bench/run.sh` (not a
// test).
//
// Both programs' chat views are timed alike, from inside the page: a probe run at the page's
// start (`linesProbe.ts`) notes the frame after the 50th line is in the page.
import { handlesByLabel } from "../../tests/e2e/harness/bridge";
import type { Client } from "../../tests/e2e/harness/client";
import { waitFor } from "../../tests/e2e/harness/wait";
import {
  addUser,
  armClickClock,
  closeWindowAndReturn,
  firstPaintAt,
  newWindowHandle,
  readClickClock,
  startFloor,
  startSignedIn,
} from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";
import { seedConversation } from "./conversation";
import { linesPaintedAt, writeLinesProbe } from "./linesProbe";
import { type Phases, printPhases, readOpenerMarks, readPhases } from "./phases";
import { SAME_PATH_BUTTON, setUpSamePathFloor } from "./samePathFloor";

const rounds = Number(process.env.ROUNDS ?? 15);
const HISTORY = 50;
// PHASES=1: also print each window's timeline (phases.ts), the first round left out.
const withPhases = process.env.PHASES !== undefined && process.env.PHASES !== "";
const phases = { ours: [], bare: [], path: [] } as Record<
  "ours" | "bare" | "path",
  { clickAt: number; marks: Phases }[]
>;
const notePhases = async (browser: WebdriverIO.Browser) =>
  withPhases ? readPhases(browser) : undefined;
const noteOpener = async (browser: WebdriverIO.Browser, marks: Phases | undefined) => {
  if (marks) Object.assign(marks, await readOpenerMarks(browser));
};
const keepPhases = (side: keyof typeof phases, clickAt: number, marks: Phases | undefined) => {
  if (marks) phases[side].push({ clickAt, marks });
};

const ownPaint: number[] = [];
const ownLines: number[] = [];
const floorPaint: number[] = [];
const samePath: number[] = [];
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Bench Opener");
  const buddy = addUser(service, "Bench Buddy");
  service.control.linkBuddies(me, buddy);
  seedConversation(service, me, buddy, HISTORY);
  const chatUrl = `/chat?buddy=1&name=${encodeURIComponent("Bench Buddy")}&uid=${buddy}`;

  const ours = await startSignedIn(display, service, me, {
    env: { NUVIK_PAGE_PROBE: writeLinesProbe(HISTORY) },
  });
  const ourMain = (await handlesByLabel(ours.browser)).get("main") ?? "";
  const row = `button[data-buddy-row="${buddy}"]`;
  await ours.browser.$(row).waitForClickable({ timeout: 60_000 });

  const floor = await startFloor(display);
  const floorMain = await floor.browser.getWindowHandle();
  await firstPaintAt(floor.browser);
  await floor.browser.execute(
    (token: string, url: string) => {
      localStorage.setItem("im_token", token);
      const button = document.createElement("button");
      button.id = "bench-open";
      button.textContent = "open";
      button.style.cssText = "position:fixed;left:0;top:0;width:120px;height:40px;z-index:9999";
      const bridge = (
        window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
      ).__nuvik;
      button.addEventListener("click", () => {
        void bridge.invoke("window.create", {
          label: "chat-bench",
          title: "Chat",
          url,
          width: 420,
          height: 520,
          resizable: true,
        });
      });
      document.body.append(button);
    },
    service.control.issueToken(me),
    chatUrl,
  );
  const held = await setUpSamePathFloor(floor.browser, {
    serviceUrl: service.url,
    token: service.control.issueToken(me),
    buddy,
    chatUrl,
    count: HISTORY,
  });
  if (held !== HISTORY) throw new Error(`the floor holds ${held} history lines`);

  // A click on `selector` in the window `home` to its new window, read by `read` there; the
  // phases of both windows are noted when asked for, and the new window is closed again.
  const openTimed = async <T>(
    browser: WebdriverIO.Browser,
    home: string,
    selector: string,
    side: keyof typeof phases,
    read: () => Promise<T>,
  ) => {
    await browser.switchToWindow(home);
    await armClickClock(browser);
    const before = await browser.getWindowHandles();
    await browser.$(selector).click();
    const handle = await newWindowHandle(browser, before);
    await browser.switchToWindow(handle);
    const readings = await read();
    const marks = await notePhases(browser);
    await browser.switchToWindow(home);
    await noteOpener(browser, marks);
    const clickAt = await readClickClock(browser);
    await closeWindowAndReturn(browser, handle, home);
    if (clickAt === undefined) throw new Error("the click was not seen");
    return { readings, clickAt, keep: () => keepPhases(side, clickAt, marks) };
  };

  const openOurs = async ({ browser }: Client) => {
    const { readings, clickAt, keep } = await openTimed(
      browser,
      ourMain,
      row,
      "ours",
      async () => ({
        shown: await linesPaintedAt(browser),
        painted: await firstPaintAt(browser),
      }),
    );
    if (readings.shown === null) throw new Error("the client drew no lines");
    return { lines: readings.shown - clickAt, paint: readings.painted - clickAt, keep };
  };

  const openFloor = async ({ browser }: Client) => {
    const { readings, clickAt, keep } = await openTimed(
      browser,
      floorMain,
      "#bench-open",
      "bare",
      () => firstPaintAt(browser),
    );
    return { at: readings - clickAt, keep };
  };

  const openSamePath = async ({ browser }: Client) => {
    const { readings, clickAt, keep } = await openTimed(
      browser,
      floorMain,
      `#${SAME_PATH_BUTTON}`,
      "path",
      () => linesPaintedAt(browser),
    );
    if (readings === null) throw new Error("the same-path floor drew no lines");
    return { at: readings - clickAt, keep };
  };

  for (let round = 0; round <= rounds; round += 1) {
    const opens = [
      async () => {
        const own = await openOurs(ours);
        if (round === 0) return;
        ownPaint.push(own.paint);
        ownLines.push(own.lines);
        own.keep();
      },
      async () => {
        const bare = await openFloor(floor);
        if (round === 0) return;
        floorPaint.push(bare.at);
        bare.keep();
      },
      async () => {
        const path = await openSamePath(floor);
        if (round === 0) return;
        samePath.push(path.at);
        path.keep();
      },
    ];
    for (let i = 0; i < opens.length; i += 1) await opens[(round + i) % opens.length]?.();
  }
  await waitFor("quiet", () => true);
  await ours.stop();
  await floor.stop();
});

const lines = summarize(ownLines);
const floorFirst = summarize(floorPaint);
const floorPath = summarize(samePath);
console.log(`client: click to conversation (${HISTORY} lines) painted ${spread(lines)}`);
console.log(`client: click to the chat window's first paint ${spread(summarize(ownPaint))}`);
console.log(`floor:  click to the related view's first paint ${spread(floorFirst)}`);
console.log(`same-path floor: click to ${HISTORY} plain lines painted ${spread(floorPath)}`);
console.log(
  `same-path floor against the bare floor: ${(floorPath.median / floorFirst.median).toFixed(2)}`,
);
if (withPhases) {
  printPhases("client's chat window", phases.ours);
  printPhases("bare floor's view", phases.bare);
  printPhases("same-path floor's view", phases.path);
}
const pairedRatio = summarize(ownLines.map((own, i) => own / (samePath[i] ?? NaN)));
console.log(`ours / same-path floor, round by round: ${spread(pairedRatio, "", 2)}`);
report({
  name: `Window open: click to conversation with ${HISTORY} lines painted`,
  ours: lines.median,
  floor: floorFirst.median,
  unit: "ms",
  target: "≤ 1.20 × floor",
  bound: 1.2,
  note: `medians of ${lines.n} rounds`,
});
report({
  name: `Window open, against the same-path floor (asking the service at every open): click to ${HISTORY} lines painted`,
  ours: lines.median,
  floor: floorPath.median,
  unit: "ms",
  target: "≤ 1.20 × floor",
  bound: 1.2,
  note: `medians of ${lines.n} rounds; the bare floor ${floorFirst.median.toFixed(1)} ms`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
