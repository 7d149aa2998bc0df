// A click on a buddy in the main window to the chat window's conversation painted with its 50
// history lines, against the floor opening a second, related view of the same page (the chat
// page) from a click. The rounds alternate between the two programs; the first round of each is
// not counted. Run with `bench/run.sh` (not a test).
//
// The conversation is watched from the driver: as soon as the new window's page has loaded, a
// MutationObserver waits for the 50th line, then for the next frame. A round in which the lines
// were there before the observer was installed is timed at the first paint when the page has not
// painted yet; otherwise at the frame after that check, later than the lines came ("late").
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
import { seedConversation, waitForConversation } from "./conversation";

const rounds = Number(process.env.ROUNDS ?? 15);
const HISTORY = 50;

const ownPaint: number[] = [];
const ownLines: number[] = [];
const floorPaint: number[] = [];
let late = 0;
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Bench Opener");
  const buddy = addUser(service, "Bench Buddy");
  service.control.linkBuddies(me, buddy);
  seedConversation(service, me, buddy, HISTORY);
  const chatUrl = `/chat?buddy=1&name=${encodeURIComponent("Bench Buddy")}&uid=${buddy}`;

  const ours = await startSignedIn(display, service, me);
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

  const openOurs = async (client: Client) => {
    const { browser } = client;
    await browser.switchToWindow(ourMain);
    await armClickClock(browser);
    const before = await browser.getWindowHandles();
    await browser.$(row).click();
    const handle = await newWindowHandle(browser, before);
    await browser.switchToWindow(handle);
    const shown = await waitForConversation(browser, HISTORY);
    const painted = await firstPaintAt(browser);
    await browser.switchToWindow(ourMain);
    const clickAt = await readClickClock(browser);
    await closeWindowAndReturn(browser, handle, ourMain);
    if (clickAt === undefined) throw new Error("the click was not seen");
    return { lines: shown.at - clickAt, late: shown.late, paint: painted - clickAt };
  };

  const openFloor = async (client: Client) => {
    const { browser } = client;
    await browser.switchToWindow(floorMain);
    await armClickClock(browser);
    const before = await browser.getWindowHandles();
    await browser.$("#bench-open").click();
    const handle = await newWindowHandle(browser, before);
    await browser.switchToWindow(handle);
    const painted = await firstPaintAt(browser);
    await browser.switchToWindow(floorMain);
    const clickAt = await readClickClock(browser);
    await closeWindowAndReturn(browser, handle, floorMain);
    if (clickAt === undefined) throw new Error("the click was not seen");
    return painted - clickAt;
  };

  for (let round = 0; round <= rounds; round += 1) {
    const own = await openOurs(ours);
    const bare = await openFloor(floor);
    if (round === 0) continue;
    ownPaint.push(own.paint);
    floorPaint.push(bare);
    if (own.late) late += 1;
    ownLines.push(own.lines);
  }
  await waitFor("quiet", () => true);
  await ours.stop();
  await floor.stop();
});

const lines = summarize(ownLines);
const floorFirst = summarize(floorPaint);
console.log(`client: click to conversation (${HISTORY} lines) painted ${spread(lines)}`);
console.log(`client: click to the chat window's first paint ${spread(summarize(ownPaint))}`);
console.log(`floor:  click to the related view's first paint ${spread(floorFirst)}`);
if (late > 0) console.log(`rounds timed late (lines shown before the observer): ${late}`);
report({
  name: `Window open: click to conversation with ${HISTORY} lines painted`,
  ours: lines.median,
  floor: floorFirst.median,
  unit: "ms",
  target: "≤ 1.20 × floor",
  bound: 1.2,
  note: `medians of ${lines.n} rounds`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
