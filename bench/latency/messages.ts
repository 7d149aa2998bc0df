// Message latency through the stand-in on 127.0.0.1: Enter in A's chat window to the line painted
// in B's chat window, against the raw path between two bare pages (the floor program showing the
// same page): one HTTP POST /messages from one, the WebSocket frame arriving in the other. Both
// clocks are the pages' epoch clocks on one machine. Sends are paced so that none waits for the
// one before. Run with `bench/run.sh` (not a test).
import { createServer } from "node:http";

import type { Client } from "../../tests/e2e/harness/client";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { addUser, firstPaintAt, newWindowHandle, startFloor, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";

const total = Number(process.env.MESSAGES ?? 1000);
const BATCH = Math.min(100, total);
const PACE_MS = Number(process.env.PACE_MS ?? 40);
const SCRIPT_TIMEOUT_MS = 600_000;

// In the receiving page: the epoch time at which each "lat <n>" line was painted, as
// window.benchSeen[n]: the frame after it entered the page, or, when no frame comes within 100 ms
// (a window the display has covered draws none), the time it entered.
// Each time is also posted to `collector`, so that it is read without asking the page.
function watchLines(browser: WebdriverIO.Browser, collector: string) {
  return browser.execute((target: string) => {
    const page = window as unknown as { benchSeen: Record<number, number> };
    page.benchSeen = {};
    const clock = () => performance.timeOrigin + performance.now();
    const look = (node: Node) => {
      if (!(node instanceof Element)) return;
      const bodies = [
        ...(node.matches("[data-testid=message-body]") ? [node] : []),
        ...node.querySelectorAll("[data-testid=message-body]"),
      ];
      for (const body of bodies) {
        const found = /^lat (\d+)$/.exec(body.textContent?.trim() ?? "");
        if (!found) continue;
        const n = Number(found[1]);
        const entered = clock();
        const note = (at: number) => {
          if (page.benchSeen[n] !== undefined) return;
          page.benchSeen[n] = at;
          void fetch(target, { method: "POST", mode: "no-cors", body: `${n} ${at}` });
        };
        requestAnimationFrame(() => note(clock()));
        setTimeout(() => note(entered), 100);
      }
    };
    new MutationObserver((records) => {
      for (const record of records) record.addedNodes.forEach(look);
    }).observe(document.body, { childList: true, subtree: true });
  }, collector);
}

// A loopback server that keeps the "<n> <epoch ms>" lines pages post to it.
async function startCollector() {
  const seen: Record<number, number> = {};
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      const [n, at] = body.split(" ").map(Number);
      if (n !== undefined && at !== undefined) seen[n] ??= at;
      response.writeHead(204, { "Access-Control-Allow-Origin": "*" }).end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}/seen`, seen, stop: () => server.close() };
}

const readSeen = (browser: WebdriverIO.Browser): Promise<Record<number, number>> =>
  browser.execute(() => (window as unknown as { benchSeen: Record<number, number> }).benchSeen);

// In A's chat window: types "lat <n>" and presses Enter for each n, PACE_MS apart, each once the
// composer takes text again; the epoch time of each Enter.
function sendInChat(browser: WebdriverIO.Browser, from: number, count: number, pace: number) {
  return browser.executeAsync(
    (first: number, n: number, gap: number, done: (at: Record<number, number>) => void) => {
      const sent: Record<number, number> = {};
      const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
      let i = 0;
      const next = () => {
        if (i === n) {
          done(sent);
          return;
        }
        const area = document.querySelector("textarea");
        if (!area || area.disabled) {
          setTimeout(next, 1);
          return;
        }
        const index = first + i;
        i += 1;
        setValue?.call(area, `lat ${index}`);
        area.dispatchEvent(new Event("input", { bubbles: true }));
        setTimeout(() => {
          sent[index] = performance.timeOrigin + performance.now();
          area.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
          setTimeout(next, gap);
        }, 0);
      };
      next();
    },
    from,
    count,
    pace,
  );
}

// In the floor's receiving page: a realtime socket signed in as B, noting each "lat <n>" frame.
function floorListen(browser: WebdriverIO.Browser, wsUrl: string, token: string) {
  return browser.executeAsync(
    (url: string, key: string, done: (ok: boolean) => void) => {
      const page = window as unknown as { benchSeen: Record<number, number> };
      page.benchSeen = {};
      const socket = new WebSocket(url);
      socket.onopen = () => {
        socket.send(JSON.stringify({ type: "HELLO", data: { token: key, device: "desktop" } }));
        setTimeout(() => done(true), 500);
      };
      socket.onerror = () => done(false);
      socket.onmessage = (event: MessageEvent<string>) => {
        const at = performance.timeOrigin + performance.now();
        const frame = JSON.parse(event.data) as { type?: string; data?: { body?: string } };
        if (frame.type !== "MSG_RECV") return;
        const found = /^lat (\d+)$/.exec(frame.data?.body ?? "");
        if (found) page.benchSeen[Number(found[1])] ??= at;
      };
    },
    wsUrl,
    token,
  );
}

// In the floor's sending page: one POST /messages per n, PACE_MS apart; the epoch time of each.
function floorSend(
  browser: WebdriverIO.Browser,
  base: string,
  token: string,
  to: number,
  from: number,
  count: number,
  pace: number,
) {
  return browser.executeAsync(
    (
      url: string,
      key: string,
      toUserId: number,
      first: number,
      n: number,
      gap: number,
      done: (at: Record<number, number>) => void,
    ) => {
      const sent: Record<number, number> = {};
      const posts: Promise<unknown>[] = [];
      let i = 0;
      const next = () => {
        if (i === n) {
          void Promise.allSettled(posts).then(() => done(sent));
          return;
        }
        const index = first + i;
        i += 1;
        sent[index] = performance.timeOrigin + performance.now();
        posts.push(
          fetch(`${url}/messages`, {
            method: "POST",
            headers: { Authorization: `Bearer ${key}`, "Content-Type": "application/json" },
            body: JSON.stringify({ toUserId, body: `lat ${index}` }),
          }),
        );
        setTimeout(next, gap);
      };
      next();
    },
    base,
    token,
    to,
    from,
    count,
    pace,
  );
}

async function openChat(client: Client, buddy: number): Promise<string> {
  const { browser } = client;
  const row = `button[data-buddy-row="${buddy}"]`;
  await browser.$(row).waitForClickable({ timeout: 60_000 });
  const before = await browser.getWindowHandles();
  await browser.$(row).click();
  const handle = await newWindowHandle(browser, before);
  await browser.switchToWindow(handle);
  await waitFor("the composer", () =>
    browser.execute(() => (document.querySelector("textarea:not([disabled])") ? true : undefined)),
  );
  return handle;
}

const latencies = (sent: Record<number, number>, seen: Record<number, number>) => {
  const found: number[] = [];
  let lost = 0;
  for (const [n, at] of Object.entries(sent)) {
    const shown = seen[Number(n)];
    if (shown === undefined) lost += 1;
    else found.push(shown - at);
  }
  return { found, lost };
};

const ours: number[] = [];
const bare: number[] = [];
let lostOurs = 0;
let lostBare = 0;
// One batch first, not counted.
const batches = (run: (first: number, count: number) => Promise<void>) => async () => {
  for (let first = 0; first < total + BATCH; first += BATCH) {
    await run(first, Math.min(BATCH, total + BATCH - first));
  }
};
await withServiceAndDisplay(async ({ service, display }) => {
  const alice = addUser(service, "Latency Alice");
  const bob = addUser(service, "Latency Bob");
  service.control.linkBuddies(alice, bob);
  const floorAlice = addUser(service, "Floor Alice");
  const floorBob = addUser(service, "Floor Bob");
  service.control.linkBuddies(floorAlice, floorBob);

  // The two clients alone on the display, then the two bare pages: four windows and two
  // windows side by side would cover each other on this screen.
  const a = await startSignedIn(display, service, alice);
  const b = await startSignedIn(display, service, bob);
  await openChat(a, bob);
  await openChat(b, alice);
  for (const client of [a, b]) await client.browser.setTimeout({ script: SCRIPT_TIMEOUT_MS });
  const collector = await startCollector();
  await watchLines(b.browser, collector.url);
  await batches(async (first, count) => {
    const sent = await sendInChat(a.browser, first, count, PACE_MS);
    await sleep(2_000);
    const result = latencies(sent, collector.seen);
    if (first < BATCH) return;
    ours.push(...result.found);
    lostOurs += result.lost;
  })();
  collector.stop();
  for (const client of [a, b]) await client.stop();

  const fa = await startFloor(display);
  const fb = await startFloor(display);
  for (const client of [fa, fb]) {
    await firstPaintAt(client.browser);
    await client.browser.setTimeout({ script: SCRIPT_TIMEOUT_MS });
  }
  const bobToken = service.control.issueToken(floorBob);
  if (!(await floorListen(fb.browser, service.wsUrl, bobToken))) throw new Error("no socket");
  const aliceToken = service.control.issueToken(floorAlice);
  await batches(async (first, count) => {
    const sent = await floorSend(
      fa.browser,
      service.url,
      aliceToken,
      floorBob,
      first,
      count,
      PACE_MS,
    );
    await sleep(2_000);
    const result = latencies(sent, await readSeen(fb.browser));
    if (first < BATCH) return;
    bare.push(...result.found);
    lostBare += result.lost;
  })();
  for (const client of [fa, fb]) await client.stop();
});

const own = summarize(ours);
const floor = summarize(bare);
console.log(`client: Enter in A's chat to the line painted in B's chat ${spread(own)}`);
console.log(`floor:  POST in one page to the frame in the other ${spread(floor)}`);
if (lostOurs + lostBare > 0)
  console.log(`not seen within 2 s: client ${lostOurs}, floor ${lostBare}`);
report({
  name: `Message latency, median of ${total}`,
  ours: own.median,
  floor: floor.median,
  unit: "ms",
  target: "≤ 1.5 × floor",
  bound: 1.5,
  note: `p99 ours ${own.p99.toFixed(1)} ms, floor ${floor.p99.toFixed(1)} ms; ${PACE_MS} ms apart`,
});
report({
  name: `Message latency, p99 of ${total}`,
  ours: own.p99,
  floor: floor.p99,
  unit: "ms",
  target: "(none)",
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
