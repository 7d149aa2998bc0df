// Memory that stays behind windows opened and closed: ROUNDS chat windows (2,000) opened one
// after another from the signed-in main window's buddy list, each closed with the window
// manager's close button once its page has drawn its conversation box. The anonymous memory of
// all the client's processes (smaps_rollup) is read after round 200 and after the last, each time
// after the pages have been still for a while; the floor does the same with a related view of
// the chat page in a window of its own. Run with `bench/run.sh` (not a test).
import { createServer } from "node:http";
import { readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { Client } from "../../tests/e2e/harness/client";
import { processTree } from "../../tests/e2e/harness/memory";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { X11 } from "../../tests/e2e/harness/x11";
import { addUser, firstPaintAt, startFloor, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";

const ROUNDS = Number(process.env.CHURN_ROUNDS ?? 2_000);
const FIRST_READING = Math.min(200, ROUNDS);
const SETTLE_MS = 5_000;
const ROUND_LIMIT_MS = 30_000;

// Anonymous memory of the process tree, in MiB, in all and by process name.
function anonymousMiB(root: number): { total: number; split: string } {
  let total = 0;
  const byName = new Map<string, number>();
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const mib = Number(/^Anonymous:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) / 1024;
      total += mib;
      byName.set(name, (byName.get(name) ?? 0) + mib);
    } catch {
      // gone meanwhile
    }
  }
  const split = [...byName]
    .filter(([, mib]) => mib >= 1)
    .map(([name, mib]) => `${name} ${mib.toFixed(1)}`)
    .join(", ");
  return { total, split };
}

// A loopback server that counts the pages that say they are drawn.
async function startCounter() {
  let count = 0;
  const server = createServer((request, response) => {
    request.resume();
    request.on("end", () => {
      count += 1;
      response.writeHead(204, { "Access-Control-Allow-Origin": "*" }).end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}/drawn`, count: () => count, stop: () => server.close() };
}

// At the start of every page: a chat page posts to `target` once its conversation box is there
// and a frame has followed.
function drawnProbe(target: string) {
  if (!location.pathname.startsWith("/chat")) return;
  const observer = new MutationObserver(() => {
    if (!document.querySelector("[data-testid=conversation]")) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      void fetch(target, { method: "POST", mode: "no-cors", body: "drawn" });
    });
  });
  observer.observe(document, { childList: true, subtree: true });
}

const probeScript = (target: string) =>
  `(() => { const __name = (f) => f; (${drawnProbe.toString()})(${JSON.stringify(target)}); })();`;

interface Churn {
  first: number;
  last: number;
  start: number;
  rounds: number;
}

// ROUNDS windows, each opened by `open`, drawn, then closed by the window manager.
async function churn(
  client: Client,
  x11: X11,
  drawn: () => number,
  open: () => Promise<void>,
  side: string,
): Promise<Churn> {
  // The process that owns the windows: the client's own, or one it runs under (a profiler).
  const owner = await waitFor("the main window", async () => {
    for (const pid of processTree(client.pid)) {
      if ((await x11.windowsOf(pid)).length > 0) return pid;
    }
    return undefined;
  });
  const windows = () => x11.windowsOf(owner);
  await sleep(SETTLE_MS);
  const result: Churn = { first: 0, last: 0, start: anonymousMiB(client.pid).total, rounds: 0 };
  for (let round = 1; round <= ROUNDS; round += 1) {
    const before = await windows();
    const seen = drawn();
    await open();
    const added = await waitFor(
      "the new window",
      async () => (await windows()).find((id) => !before.includes(id)),
      ROUND_LIMIT_MS,
      5,
    );
    await waitFor("its page", () => (drawn() > seen ? true : undefined), ROUND_LIMIT_MS, 5);
    await x11.command("wmctrl", ["-i", "-c", added]);
    await waitFor(
      "the window to close",
      async () => ((await windows()).includes(added) ? undefined : true),
      ROUND_LIMIT_MS,
      5,
    );
    result.rounds = round;
    if (round === FIRST_READING || round === ROUNDS || round % 100 === 0) {
      await sleep(SETTLE_MS);
      const now = anonymousMiB(client.pid);
      if (round === FIRST_READING) result.first = now.total;
      if (round === ROUNDS) result.last = now.total;
      console.log(
        `${side}: ${round} windows, anonymous memory ${now.total.toFixed(1)} MiB (${now.split})`,
      );
    }
  }
  return result;
}

let ours: Churn | undefined;
let bare: Churn | undefined;
await withServiceAndDisplay(async ({ service, display }) => {
  const x11 = new X11(display.name);
  const counter = await startCounter();
  const probe = join(tmpdir(), `nuvik-drawn-probe-${String(process.pid)}.js`);
  writeFileSync(probe, probeScript(counter.url));
  const me = addUser(service, "Churn Owner");
  const buddy = addUser(service, "Churn Buddy");
  service.control.linkBuddies(me, buddy);
  const chatUrl = `/chat?buddy=1&name=${encodeURIComponent("Churn Buddy")}&uid=${buddy}`;
  try {
    const client = await startSignedIn(display, service, me, {
      env: { NUVIK_PAGE_PROBE: probe },
    });
    try {
      const row = `button[data-buddy-row="${buddy}"]`;
      await client.browser.$(row).waitForClickable({ timeout: 60_000 });
      ours = await churn(
        client,
        x11,
        counter.count,
        async () => {
          await client.browser.execute((selector: string) => {
            document.querySelector<HTMLButtonElement>(selector)?.click();
          }, row);
        },
        "client",
      );
    } finally {
      await client.stop();
    }

    const floor = await startFloor(display);
    try {
      await firstPaintAt(floor.browser);
      const token = service.control.issueToken(me);
      await floor.browser.execute((key: string) => localStorage.setItem("im_token", key), token);
      bare = await churn(
        floor,
        x11,
        counter.count,
        async () => {
          await floor.browser.execute(
            (url: string, script: string) => {
              const bridge = (
                window as unknown as {
                  __nuvik: { invoke(op: string, args: unknown): Promise<unknown> };
                }
              ).__nuvik;
              void bridge.invoke("window.create", { url, width: 420, height: 520, script });
            },
            chatUrl,
            probeScript(counter.url),
          );
        },
        "floor",
      );
    } finally {
      await floor.stop();
    }
  } finally {
    counter.stop();
  }
});

if (ours && bare) {
  report({
    name: `Memory after windows opened and closed: anonymous memory of all processes, growth from window ${FIRST_READING} to window ${ROUNDS}`,
    ours: ours.last - ours.first,
    floor: bare.last - bare.first,
    unit: "MiB",
    target: "≤ 20 MiB",
    note:
      `ours ${ours.first.toFixed(0)} → ${ours.last.toFixed(0)} MiB (${ours.start.toFixed(0)} before the first window); ` +
      `the floor ${bare.first.toFixed(0)} → ${bare.last.toFixed(0)} MiB`,
  });
}

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
