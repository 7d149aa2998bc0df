// Message latency through the stand-in on 127.0.0.1: Enter in A's chat window to the line painted
// in B's chat window, against two floors: the raw path between two bare pages (the floor program
// showing the same page), one HTTP POST /messages from one, the WebSocket frame arriving in the
// other; and the same-path floor, which also takes the hops through the host in both programs and
// paints the line (`samePathFloor.ts`). The three run in turns of one batch each. All clocks are
// the pages' epoch clocks on one machine. Sends are paced so that none waits for the one before.
// Run with `bench/run.sh` (not a test).
import { createServer } from "node:http";

import type { Client } from "../../tests/e2e/harness/client";
import type { Display } from "../../tests/e2e/harness/display";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { addUser, firstPaintAt, newWindowHandle, startFloor, startSignedIn } from "../lib/clients";
import { withServiceAndDisplays } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";
import {
  drawReceived,
  openFloorChat,
  relayFrames,
  relaySends,
  sendThroughBus,
} from "./samePathFloor";

const total = Number(process.env.MESSAGES ?? 1000);
const BATCH = Math.min(100, total);
const PACE_MS = Number(process.env.PACE_MS ?? 40);
const SCRIPT_TIMEOUT_MS = 600_000;

// In the receiving page: the epoch time at which each "lat <n>" line was painted, as
// window.benchSeen[n]: the frame after it entered the page, however long that takes.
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
        requestAnimationFrame(() => {
          if (page.benchSeen[n] !== undefined) return;
          const at = clock();
          page.benchSeen[n] = at;
          void fetch(target, { method: "POST", mode: "no-cors", body: `${n} ${at}` });
        });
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

// A message not painted this long after the last batch counts as lost; one painted before that
// counts at its time, however late.
const LOST_AFTER_MS = 30_000;

// Each side on a display of its own, so that no side's windows cover another's.
const samples = { ours: [] as number[], bare: [] as number[], path: [] as number[] };
const lost = { ours: 0, bare: 0, path: 0 };
type Side = keyof typeof samples;
await withServiceAndDisplays(3, async (service, displays) => {
  const [ownDisplay, bareDisplay, pathDisplay] = displays as [Display, Display, Display];
  const pair = (a: string, b: string) => {
    const from = addUser(service, a);
    const to = addUser(service, b);
    service.control.linkBuddies(from, to);
    return [from, to] as const;
  };
  const [alice, bob] = pair("Latency Alice", "Latency Bob");
  const [floorAlice, floorBob] = pair("Floor Alice", "Floor Bob");
  const [pathAlice, pathBob] = pair("Path Alice", "Path Bob");

  const a = await startSignedIn(ownDisplay, service, alice);
  const b = await startSignedIn(ownDisplay, service, bob);
  await openChat(a, bob);
  await openChat(b, alice);
  const collector = await startCollector();
  await watchLines(b.browser, collector.url);

  const fa = await startFloor(bareDisplay);
  const fb = await startFloor(bareDisplay);
  const bobToken = service.control.issueToken(floorBob);
  const aliceToken = service.control.issueToken(floorAlice);

  const pa = await startFloor(pathDisplay);
  const pb = await startFloor(pathDisplay);
  const pathAliceToken = service.control.issueToken(pathAlice);
  const pathBobToken = service.control.issueToken(pathBob);
  const chatUrl = (buddy: number) => `/chat?buddy=1&name=Buddy&uid=${buddy}`;
  for (const client of [a, b, fa, fb, pa, pb]) {
    await client.browser.setTimeout({ script: SCRIPT_TIMEOUT_MS });
  }
  for (const client of [fa, fb, pa, pb]) await firstPaintAt(client.browser);
  if (!(await floorListen(fb.browser, service.wsUrl, bobToken))) throw new Error("no socket");
  const pathA = await openFloorChat(pa, pathAliceToken, chatUrl(pathBob));
  const pathB = await openFloorChat(pb, pathBobToken, chatUrl(pathAlice));
  const pathCollector = await startCollector();
  await watchLines(pb.browser, pathCollector.url);
  await drawReceived(pb.browser);
  await pb.browser.switchToWindow(pathB.main);
  if (!(await relayFrames(pb.browser, service.wsUrl, pathBobToken))) throw new Error("no socket");
  await pa.browser.switchToWindow(pathA.main);
  await relaySends(pa.browser, service.url, pathAliceToken);
  await pa.browser.switchToWindow(pathA.chat);

  // Every counted message's send time, by side; the times they were painted are read at the end.
  const sentAt = { ours: {}, bare: {}, path: {} } as Record<Side, Record<number, number>>;
  const keep = (side: Side, first: number, sent: Record<number, number>) => {
    if (first >= BATCH) Object.assign(sentAt[side], sent);
  };
  const sides: ((first: number, count: number) => Promise<void>)[] = [
    async (first, count) => {
      keep("ours", first, await sendInChat(a.browser, first, count, PACE_MS));
      await sleep(2_000);
    },
    async (first, count) => {
      const sent = await floorSend(
        fa.browser,
        service.url,
        aliceToken,
        floorBob,
        first,
        count,
        PACE_MS,
      );
      keep("bare", first, sent);
      await sleep(2_000);
    },
    async (first, count) => {
      keep("path", first, await sendThroughBus(pa.browser, pathBob, first, count, PACE_MS));
      await sleep(2_000);
    },
  ];
  // One batch of each first, not counted; then a batch of each side in turn, in an order that
  // turns from batch to batch.
  for (let first = 0, round = 0; first < total + BATCH; first += BATCH, round += 1) {
    const count = Math.min(BATCH, total + BATCH - first);
    for (let i = 0; i < sides.length; i += 1)
      await sides[(round + i) % sides.length]?.(first, count);
  }
  const seenBy = async (): Promise<Record<Side, Record<number, number>>> => ({
    ours: collector.seen,
    bare: await readSeen(fb.browser),
    path: pathCollector.seen,
  });
  const missing = (seen: Record<Side, Record<number, number>>) =>
    (Object.keys(sentAt) as Side[]).some((side) =>
      Object.keys(sentAt[side]).some((n) => seen[side][Number(n)] === undefined),
    );
  const deadline = Date.now() + LOST_AFTER_MS;
  let seen = await seenBy();
  while (missing(seen) && Date.now() < deadline) {
    await sleep(500);
    seen = await seenBy();
  }
  for (const side of Object.keys(sentAt) as Side[]) {
    const result = latencies(sentAt[side], seen[side]);
    samples[side].push(...result.found);
    lost[side] += result.lost;
  }
  collector.stop();
  pathCollector.stop();
  for (const client of [a, b, fa, fb, pa, pb]) await client.stop();
});

const own = summarize(samples.ours);
const floor = summarize(samples.bare);
const path = summarize(samples.path);
console.log(`client: Enter in A's chat to the line painted in B's chat ${spread(own)}`);
console.log(`floor:  POST in one page to the frame in the other ${spread(floor)}`);
console.log(`same-path floor: A's chat view to the line painted in B's ${spread(path)}`);
console.log(
  `not painted within ${LOST_AFTER_MS / 1000} s of the last batch: client ${lost.ours}, ` +
    `floor ${lost.bare}, same-path floor ${lost.path}`,
);
const pace = `${PACE_MS} ms apart`;
report({
  name: `Message latency, median of ${total} (${pace})`,
  ours: own.median,
  floor: floor.median,
  unit: "ms",
  target: "≤ 1.5 × floor",
  bound: 1.5,
  note: `p99 ours ${own.p99.toFixed(1)} ms, floor ${floor.p99.toFixed(1)} ms; every message painted counts, the late ones at their time`,
});
report({
  name: `Message latency, against the same-path floor, median of ${total} (${pace})`,
  ours: own.median,
  floor: path.median,
  unit: "ms",
  target: "≤ 1.5 × floor",
  bound: 1.5,
  note: `p99 ours ${own.p99.toFixed(1)} ms, floor ${path.p99.toFixed(1)} ms`,
});
report({
  name: `Message latency, against the same-path floor, p99 of ${total} (${pace})`,
  ours: own.p99,
  floor: path.p99,
  unit: "ms",
  target: "≤ 2 × floor",
  bound: 2,
});
report({
  name: `Message latency, messages never painted (${pace})`,
  ours: lost.ours,
  floor: lost.path,
  unit: "messages",
  target: "0",
  note: `not painted within ${LOST_AFTER_MS / 1000} s of the last batch; the same-path floor as floor, the bare floor lost ${lost.bare}`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
