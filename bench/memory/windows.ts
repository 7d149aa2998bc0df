// Memory of the main window with 3 chat windows: PSS of the host and all its web-view processes
// (smaps_rollup), against the floor with 4 views of the page. Rounds alternate between the two;
// each is read after the pages have been still for a while. Run with `bench/run.sh` (not a test).
import { handlesByLabel } from "../../tests/e2e/harness/bridge";
import { otherWebKitProcesses, type TreeMemory, treeMemory } from "../../tests/e2e/harness/memory";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { addUser, firstPaintAt, startFloor, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { summarize } from "../lib/stats";

const rounds = Number(process.env.ROUNDS ?? 3);
const SETTLE_MS = 3_000;
const CHATS = 3;

const ours: TreeMemory[] = [];
const bare: TreeMemory[] = [];
let others = 0;
const describe = (memory: TreeMemory | undefined) =>
  (memory?.processes ?? []).map((p) => `${p.name} ${p.pssMiB.toFixed(0)}`).join(", ");
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Memory Owner");
  const buddies = Array.from({ length: CHATS }, (_, i) => addUser(service, `Memory Buddy ${i}`));
  for (const buddy of buddies) service.control.linkBuddies(me, buddy);

  for (let round = 0; round < rounds; round += 1) {
    const client = await startSignedIn(display, service, me);
    try {
      const { browser } = client;
      for (const buddy of buddies) {
        const row = `button[data-buddy-row="${buddy}"]`;
        await browser.$(row).waitForClickable({ timeout: 60_000 });
        await browser.$(row).click();
      }
      await waitFor(
        "the chat windows",
        async () => ((await handlesByLabel(browser)).size > CHATS ? true : undefined),
        60_000,
      );
      for (const handle of await browser.getWindowHandles()) {
        await browser.switchToWindow(handle);
        await firstPaintAt(browser);
      }
      await sleep(SETTLE_MS);
      others = Math.max(others, otherWebKitProcesses([client.pid]));
      ours.push(treeMemory(client.pid));
    } finally {
      await client.stop();
    }

    const floor = await startFloor(display, CHATS + 1);
    try {
      for (const handle of await floor.browser.getWindowHandles()) {
        await floor.browser.switchToWindow(handle);
        await firstPaintAt(floor.browser);
      }
      await sleep(SETTLE_MS);
      others = Math.max(others, otherWebKitProcesses([floor.pid]));
      bare.push(treeMemory(floor.pid));
    } finally {
      await floor.stop();
    }
    console.log(`round ${round + 1}: client ${describe(ours[ours.length - 1])}`);
    console.log(`round ${round + 1}: floor  ${describe(bare[bare.length - 1])}`);
  }
});

const pss = {
  ours: summarize(ours.map((m) => m.pssMiB)),
  floor: summarize(bare.map((m) => m.pssMiB)),
};
const uss = {
  ours: summarize(ours.map((m) => m.ussMiB)),
  floor: summarize(bare.map((m) => m.ussMiB)),
};
console.log(
  `client: PSS median ${pss.ours.median.toFixed(1)} MiB, USS ${uss.ours.median.toFixed(1)} MiB`,
);
console.log(
  `floor:  PSS median ${pss.floor.median.toFixed(1)} MiB, USS ${uss.floor.median.toFixed(1)} MiB`,
);
if (others > 0) console.log(`other WebKit processes on the machine meanwhile: up to ${others}`);
report({
  name: `Memory: main window + ${CHATS} chat windows, total PSS`,
  ours: pss.ours.median,
  floor: pss.floor.median,
  unit: "MiB",
  target: "≤ 1.25 × floor",
  bound: 1.25,
  note: `medians of ${rounds} rounds${others > 0 ? `; ${others} other WebKit processes running` : ""}`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
