// Messages received by a signed-in main window with no chat window open, at 1, 10 and 100 a
// second: the CPU time of all the client's processes per message (from /proc, so that it holds
// on a loaded machine), and the frames its page misses meanwhile against the same page idle.
// The floor: a bare web view with one realtime socket that appends a line for each message and
// acknowledges it. Every rate has a fresh client (no unread messages kept yet), and the floor
// takes its turn after it. Run with `bench/run.sh` (not a test).
// RATES (messages a second, "1,10,100"), RECEIVE_SECONDS (of each rate, 20).
import type { StandIn } from "../../tests/e2e/harness/service";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { addUser, startFloor, startSignedIn } from "../lib/clients";
import { cpuSplit, treeCpu } from "../lib/cpu";
import { withServiceAndDisplay } from "../lib/fixture";
import { dropped, frameGaps } from "../lib/frames";
import { report } from "../lib/report";

const RATES = (process.env.RATES ?? "1,10,100").split(",").map(Number);
const SECONDS = Number(process.env.RECEIVE_SECONDS ?? 20);
// After the last message, what it set going is still counted for so long.
const DRAIN_MS = 2_000;
const SETTLE_MS = 2_000;
const TICK_MS = 5;

interface Run {
  sent: number;
  acknowledged: number;
  // CPU ms per message above the same processes idle, and what the idle ones used a second.
  cpuPerMessage: number;
  idleCpuPerSecond: number;
  missed: number;
  idleMissed: number;
  split: string;
}

// `rate` messages a second for SECONDS from `from` to `to`, on the service's own clock.
async function sendAtRate(service: StandIn, from: number, to: number, rate: number) {
  const start = performance.now();
  const total = Math.round(rate * SECONDS);
  let sent = 0;
  while (sent < total) {
    const due = Math.min(total, Math.floor(((performance.now() - start) * rate) / 1000) + 1);
    for (; sent < due; sent += 1) {
      service.control.sendMessage({ fromUserId: from, toUserId: to, body: `load ${sent}` });
    }
    await sleep(TICK_MS);
  }
  return total;
}

// Idle for SECONDS, then SECONDS of messages: the CPU of the process tree and the page's frames
// in both.
async function measure(
  service: StandIn,
  pid: number,
  browser: WebdriverIO.Browser,
  users: { me: number; buddy: number },
  rate: number,
): Promise<Run> {
  await sleep(SETTLE_MS);
  const idleStart = performance.now();
  const idleCpu = treeCpu(pid);
  const idleGaps = await frameGaps(browser, SECONDS * 1000);
  const idleCpuPerSecond =
    ((treeCpu(pid).totalMs - idleCpu.totalMs) * 1000) / (performance.now() - idleStart);

  const acksBefore = service.control.acks({ userId: users.me }).length;
  const start = performance.now();
  const before = treeCpu(pid);
  const [gaps, sent] = await Promise.all([
    frameGaps(browser, SECONDS * 1000),
    sendAtRate(service, users.buddy, users.me, rate),
  ]);
  await sleep(DRAIN_MS);
  const after = treeCpu(pid);
  const wallMs = performance.now() - start;
  const used = after.totalMs - before.totalMs - (idleCpuPerSecond * wallMs) / 1000;
  return {
    sent,
    acknowledged: service.control.acks({ userId: users.me }).length - acksBefore,
    cpuPerMessage: used / sent,
    idleCpuPerSecond,
    missed: dropped(gaps),
    idleMissed: dropped(idleGaps),
    split: cpuSplit(before, after),
  };
}

// In the floor's page: a realtime socket signed in with `token`; each message gets a line in
// the page and its acknowledgement.
function floorReceive(browser: WebdriverIO.Browser, wsUrl: string, token: string) {
  return browser.executeAsync(
    (url: string, key: string, done: (ok: boolean) => void) => {
      const box = document.createElement("div");
      document.body.append(box);
      const socket = new WebSocket(url);
      socket.onopen = () => {
        socket.send(JSON.stringify({ type: "HELLO", data: { token: key, device: "desktop" } }));
        setTimeout(() => done(true), 500);
      };
      socket.onerror = () => done(false);
      socket.onmessage = (event: MessageEvent<string>) => {
        const frame = JSON.parse(event.data) as {
          type?: string;
          data?: { body?: string; msgId?: string };
        };
        if (frame.type !== "MSG_RECV") return;
        const line = document.createElement("div");
        line.textContent = frame.data?.body ?? "";
        box.append(line);
        socket.send(JSON.stringify({ type: "MSG_ACK", data: { msgId: frame.data?.msgId } }));
      };
    },
    wsUrl,
    token,
  );
}

const ours = new Map<number, Run>();
const bare = new Map<number, Run>();
const describe = (run: Run) =>
  `${run.cpuPerMessage.toFixed(1)} ms CPU a message (idle ${run.idleCpuPerSecond.toFixed(0)} ms/s), ` +
  `${run.acknowledged}/${run.sent} acknowledged, frames missed ${run.missed} (idle ${run.idleMissed}); ` +
  run.split;
await withServiceAndDisplay(async ({ service, display }) => {
  for (const rate of RATES) {
    const me = addUser(service, `Receiving Owner ${rate}`);
    const buddy = addUser(service, `Receiving Buddy ${rate}`);
    service.control.linkBuddies(me, buddy);
    const client = await startSignedIn(display, service, me);
    try {
      await client.browser.setTimeout({ script: (SECONDS + 60) * 1000 });
      await client.browser
        .$(`button[data-buddy-row="${buddy}"]`)
        .waitForDisplayed({ timeout: 60_000 });
      const run = await measure(service, client.pid, client.browser, { me, buddy }, rate);
      ours.set(rate, run);
      console.log(`client, ${rate}/s: ${describe(run)}`);
    } finally {
      await client.stop();
    }

    const floorMe = addUser(service, `Receiving Floor ${rate}`);
    const floorBuddy = addUser(service, `Receiving Floor Buddy ${rate}`);
    service.control.linkBuddies(floorMe, floorBuddy);
    const floor = await startFloor(display);
    try {
      await floor.browser.setTimeout({ script: (SECONDS + 60) * 1000 });
      const token = service.control.issueToken(floorMe);
      if (!(await floorReceive(floor.browser, service.wsUrl, token))) throw new Error("no socket");
      await waitFor("the floor's socket", () =>
        service.control.sockets({ userId: floorMe }).length > 0 ? true : undefined,
      );
      const run = await measure(
        service,
        floor.pid,
        floor.browser,
        { me: floorMe, buddy: floorBuddy },
        rate,
      );
      bare.set(rate, run);
      console.log(`floor, ${rate}/s: ${describe(run)}`);
    } finally {
      await floor.stop();
    }
  }
});

for (const rate of RATES) {
  const run = ours.get(rate);
  const floor = bare.get(rate);
  if (!run || !floor) continue;
  const lost = run.sent - run.acknowledged;
  report({
    name: `Received messages, ${rate}/s for ${SECONDS} s: CPU of all the client's processes per message`,
    ours: run.cpuPerMessage,
    floor: floor.cpuPerMessage,
    unit: "ms",
    target: rate === 10 ? "≤ 10 ms" : "–",
    note:
      `above the same processes idle (${run.idleCpuPerSecond.toFixed(0)} ms a second); ` +
      `${lost === 0 ? "all" : `${run.sent - lost} of ${run.sent}`} acknowledged within ${DRAIN_MS / 1000} s`,
  });
  report({
    name: `Received messages, ${rate}/s for ${SECONDS} s: frames missed by the main window (idle page as floor)`,
    ours: run.missed,
    floor: run.idleMissed,
    unit: "frames",
    target: rate === 100 ? "≤ 2 × idle" : "–",
    ...(rate === 100 ? { bound: 2 } : {}),
    note: `the floor's bare page missed ${floor.missed} (idle ${floor.idleMissed})`,
  });
}

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
