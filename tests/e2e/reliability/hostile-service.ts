// A service that misbehaves on the realtime connection: frames that are not JSON, of unknown
// types, with fields of the wrong types, nested 100,000 deep, 16 MB large, a flood of them, and
// sockets closed at random. The client must go on running and answering, show nothing that was
// not sent properly, keep its memory bounded and reconnect no faster than its delays allow.
import { type Client, makeHome, startClient } from "../harness/client";
import type { Display } from "../harness/display";
import { treePssKiB } from "../harness/memory";
import { isAlive } from "../harness/processes";
import type { StandIn } from "../harness/service";
import { sleep, WAIT_MS, waitFor } from "../harness/wait";
import { emitToMain, readDayFiles, readSettings, signInWithToken, waitForSocket } from "./support";

const ALICE = 1;
const BOB = 2;
const CAROL = 3;
// The client's reconnect delays: the first after an open socket closed, the next after a failed
// attempt.
const FIRST_DELAY_MS = 500;
const SECOND_DELAY_MS = 1_000;
// Both times come from this process's clock; only their rounding is allowed for.
const CLOCK_SLACK_MS = 2;
const MIB = 1024 * 1024;

const frame = (type: unknown, data?: unknown) =>
  JSON.stringify(data === undefined ? { type } : { type, data });

// Frames the client must drop whole. Each names what it would show if it were taken. (A field of
// another JSON type is read as the protocol says, a number as text and a text of digits as a
// number: such frames are proper and are not here.)
export const MALFORMED: readonly string[] = [
  "",
  "{",
  "not json at all",
  "\u0000\u0001binary-ish",
  "null",
  "42",
  '"MSG_RECV"',
  "[]",
  JSON.stringify([{ type: "MSG_RECV" }]),
  frame(42),
  frame(""),
  frame(null, { fromUserId: BOB, body: "type null" }),
  frame("MSG_RECV", "data as a text"),
  frame("MSG_RECV", [BOB, "data as a list"]),
  frame("NO_SUCH_TYPE", { fromUserId: BOB, body: "unknown type" }),
  frame("msg_recv", { fromUserId: BOB, body: "type in lower case" }),
  frame("MSG_RECV", { fromUserId: { id: BOB }, body: "fromUserId an object", msgId: "bad-1" }),
  frame("MSG_RECV", { fromUserId: [BOB], body: "fromUserId a list", msgId: "bad-2" }),
  frame("MSG_RECV", { fromUserId: "two", body: "fromUserId a word", msgId: "bad-3" }),
  frame("MSG_RECV", { fromUserId: -BOB, body: "fromUserId negative", msgId: "bad-4" }),
  frame("MSG_RECV", { fromUserId: 2.5, body: "fromUserId a fraction", msgId: "bad-5" }),
  frame("MSG_RECV", { fromUserId: BOB, body: { text: "body an object" }, msgId: "bad-6" }),
  frame("MSG_RECV", { fromUserId: BOB, body: ["body a list"], msgId: "bad-7" }),
  frame("MSG_RECV", { fromUserId: BOB, body: "" }),
  frame("MSG_RECV", { body: "no sender" }),
  frame("PRESENCE_UPDATE", { userId: "bob", state: "busy", note: "userId a word" }),
  frame("PRESENCE_UPDATE", { userId: -CAROL, state: "busy", note: "userId negative" }),
  frame("TYPING_UPDATE", { fromUserId: BOB + 0.5, isTyping: true }),
  frame("GROUP_INVITE", { sessionId: "grp x", fromUserId: BOB }),
  frame("PRESENCE_UPDATE", { state: "busy", note: "no user" }),
  frame("GROUP_INVITE", { sessionId: "../../etc", fromUserId: BOB, groupName: "bad id" }),
  frame("GROUP_MSG_RECV", { sessionId: "grp_x/../y", fromUserId: BOB, body: "bad session" }),
  frame("GROUP_SESSION_JOINED", { sessionId: "grp_ok", memberNames: "not a list" }),
  frame("BUDDY_ADDED", "data as a text"),
];

// A proper message that carries a deeply nested field the client does not read: it is taken.
export const DEEP_FIELD_BODY = "a message with a deep field beside";

// Deeply nested texts: alone, as the frame's data, and as a field of a proper message.
export function nestedFrames(depth: number): string[] {
  const open = "[".repeat(depth);
  const close = "]".repeat(depth);
  return [
    `${open}${close}`,
    open,
    frame("MSG_RECV", { fromUserId: BOB, body: DEEP_FIELD_BODY, x: "@" }).replace(
      '"@"',
      `${open}${close}`,
    ),
    `{"type":"MSG_RECV","data":${'{"a":'.repeat(depth)}1${"}".repeat(depth)}}`,
  ];
}

// Frames of 16 MB: a well-formed message, text that is not JSON, and a huge field type.
export function hugeFrames(bytes: number): string[] {
  const filler = "x".repeat(bytes);
  return [
    frame("MSG_RECV", { fromUserId: BOB, body: `huge ${filler}`, msgId: "huge-1" }),
    `{"type":"PRESENCE_UPDATE","data":{"userId":${BOB},"note":"${filler}`,
    frame(`TYPE_${filler}`, {}),
  ];
}

// What the flood repeats: nothing the client should show, some of it valid.
export const FLOOD: readonly string[] = [
  "{not json",
  frame("NO_SUCH_TYPE", { n: 1 }),
  frame("TYPING_UPDATE", { fromUserId: BOB, isTyping: false }),
  frame("PRESENCE_UPDATE", { userId: -BOB, state: "busy" }),
];

export interface HostileOptions {
  display: Display;
  service: StandIn;
  depth?: number;
  hugeBytes?: number;
  floodPerSecond?: number;
  floodSeconds?: number;
  stormMs?: number;
  log?: (line: string) => void;
}

export interface Attempt {
  atMs: number;
  accepted: boolean;
}

export interface EarlyAttempt {
  after: "close" | "refusal";
  gapMs: number;
  allowedMs: number;
}

export interface HostileFigures {
  malformedSent: number;
  nestedSent: number;
  hugeSent: number;
  floodSent: number;
  floodMs: number;
  // From the flood's end to the acknowledgement of the next proper message.
  ackAfterFloodMs: number;
  // Anything shown or stored that no proper frame carried.
  falseShown: string[];
  // The main window answered a script after each stage.
  answered: boolean;
  pss: { beforeKiB: number; afterFramesKiB: number; afterStormKiB: number };
  storm: {
    closes: number;
    refusals: number;
    attempts: number;
    early: EarlyAttempt[];
    minGapAfterCloseMs: number;
    minGapAfterRefusalMs: number;
    signedOut: boolean;
  };
  // Every attempt refused once an open socket was closed: the gaps, and whether the client
  // signed out and then stopped trying.
  refusedRun: { gapsMs: number[]; signedOut: boolean; attemptsAfterSignOut: number };
  durationMs: number;
}

const random = (min: number, max: number) => min + Math.random() * (max - min);

interface Shown {
  view: string | null;
  rows: string[];
  alerts: string[];
  text: string;
}

async function shownIn(client: Client): Promise<Shown> {
  return client.browser.execute(() => ({
    view: document.querySelector("main[data-view]")?.getAttribute("data-view") ?? null,
    rows: [...document.querySelectorAll("[data-buddy-row]")].map((row) => row.textContent ?? ""),
    alerts: [...document.querySelectorAll('[role="alert"]')].map((el) => el.textContent ?? ""),
    text: document.body.innerText,
  }));
}

// Words of the hostile frames that must never reach the page, the settings or the history.
const LEAKS = [
  "unknown type",
  "type in lower case",
  "fromUserId",
  "body an object",
  "attachment",
  "userId a word",
  "userId negative",
  "no sender",
  "no user",
  "huge",
  "bad id",
  "bad session",
  "TYPE_",
];

// What the client shows and stores now, checked against what was sent properly.
async function falseThings(
  client: Client,
  baseline: Shown,
  service: StandIn,
  allowedBodies: Set<string>,
): Promise<string[]> {
  const found: string[] = [];
  const windows = (await client.browser.getWindowHandles()).length;
  if (windows !== 1) found.push(`${windows} windows`);
  const shown = await shownIn(client);
  if (shown.view !== baseline.view) found.push(`view ${String(shown.view)}`);
  if (JSON.stringify(shown.rows) !== JSON.stringify(baseline.rows)) {
    found.push(`buddy rows ${JSON.stringify(shown.rows)}`);
  }
  for (const alert of shown.alerts) found.push(`alert "${alert.slice(0, 80)}"`);
  for (const word of LEAKS) {
    if (shown.text.includes(word)) found.push(`page text "${word}"`);
  }
  const settings = readSettings(client.home);
  const cached = settings?.value?.profile?.cachedMessages as Record<string, { body: string }[]>;
  for (const [buddy, list] of Object.entries(cached ?? {})) {
    for (const message of list) {
      if (!allowedBodies.has(message.body)) found.push(`cached for ${buddy}: ${message.body}`);
    }
  }
  for (const file of readDayFiles(client.home, ALICE)) {
    for (const record of file.records ?? []) {
      if (!allowedBodies.has(record.body)) found.push(`history: ${record.body.slice(0, 80)}`);
    }
  }
  const proper = new Set(service.control.messages({ userId: ALICE }).map((m) => m.msgId));
  for (const ack of service.control.acks({ userId: ALICE })) {
    if (!proper.has(ack.msgId)) found.push(`acknowledged ${ack.msgId}`);
  }
  return found;
}

// A socket of the user that said HELLO and is not one of `old`.
async function newSocket(service: StandIn, old: Set<number>, timeoutMs = WAIT_MS) {
  return waitFor(
    "a new realtime connection",
    () => service.control.sockets({ userId: ALICE }).find((s) => !old.has(s.socketId)),
    timeoutMs,
  );
}

export async function runHostileService(options: HostileOptions): Promise<HostileFigures> {
  const { display, service, log = () => undefined } = options;
  const depth = options.depth ?? 100_000;
  const hugeBytes = options.hugeBytes ?? 16 * MIB;
  const floodPerSecond = options.floodPerSecond ?? 10_000;
  const floodSeconds = options.floodSeconds ?? 3;
  const stormMs = options.stormMs ?? 20_000;
  const began = Date.now();

  const client = await startClient({ display, home: makeHome("hostile-alice") });
  try {
    await signInWithToken(client, service, ALICE);
    await client.browser.$("[data-buddy-row]").waitForExist();
    // The presence snapshot after the open settles the rows.
    await sleep(1_000);
    const baseline = await shownIn(client);
    const pssBefore = treePssKiB(client.pid);
    log(`signed in; rows ${JSON.stringify(baseline.rows)}; PSS ${pssBefore} KiB`);
    const allowed = new Set<string>([DEEP_FIELD_BODY]);
    const falseShown: string[] = [];
    let answered = true;
    const check = async (stage: string) => {
      answered &&= isAlive(client.pid) && (await shownIn(client).then(() => true));
      for (const thing of await falseThings(client, baseline, service, allowed)) {
        falseShown.push(`${stage}: ${thing}`);
      }
    };

    // One kind of bad frame after another, each on the open socket.
    const send = (text: string) => service.control.sendRaw({ userId: ALICE, text });
    let malformedSent = 0;
    for (const text of MALFORMED) malformedSent += send(text);
    await check("malformed frames");
    let nestedSent = 0;
    for (const text of nestedFrames(depth)) nestedSent += send(text);
    let hugeSent = 0;
    for (const text of hugeFrames(hugeBytes)) {
      await waitForSocket(service, ALICE);
      hugeSent += send(text);
    }
    await waitForSocket(service, ALICE);
    const flood = await service.control.sendBurst({
      userId: ALICE,
      texts: [...FLOOD],
      count: floodPerSecond * floodSeconds,
      perSecond: floodPerSecond,
    });
    log(`sent ${malformedSent} malformed, ${nestedSent} nested, ${hugeSent} huge frames`);
    const floodEnded = Date.now();
    log(`flood: ${flood.sent} frames in ${flood.durationMs} ms`);

    // A proper message still comes through.
    await waitForSocket(service, ALICE);
    const proper = "a proper message after the flood";
    allowed.add(proper);
    const { msgId } = service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: proper,
    });
    await waitFor("the proper message acknowledged", () =>
      service.control.acks({ userId: ALICE }).some((a) => a.msgId === msgId) ? true : undefined,
    );
    const ackAfterFloodMs = Date.now() - floodEnded;
    log(`proper message acknowledged ${ackAfterFloodMs} ms after the flood`);
    await readInChat(client, baseline.rows);
    await check("nested and huge frames, flood");
    const pssAfterFrames = treePssKiB(client.pid);
    log(`PSS after the frames ${pssAfterFrames} KiB`);

    const storm = await randomCloses(service, stormMs, log);
    await waitForSocket(service, ALICE);
    const stormView = await shownIn(client);
    await check("storm");
    const pssAfterStorm = treePssKiB(client.pid);
    log(`PSS after the storm ${pssAfterStorm} KiB`);

    const refusedRun = await refuseEverything(client, service);
    return {
      malformedSent,
      nestedSent,
      hugeSent,
      floodSent: flood.sent,
      floodMs: flood.durationMs,
      ackAfterFloodMs,
      falseShown,
      answered,
      pss: { beforeKiB: pssBefore, afterFramesKiB: pssAfterFrames, afterStormKiB: pssAfterStorm },
      storm: { ...storm, signedOut: stormView.view === "LoginScreen" },
      refusedRun,
      durationMs: Date.now() - began,
    };
  } finally {
    service.control.clearOverrides();
    await client.stop();
  }
}

// The message read in its chat window, as that window would say: the rows are as before again.
async function readInChat(client: Client, rows: string[]): Promise<void> {
  await emitToMain(client.browser, "chat:read", { buddyUserId: BOB });
  await waitFor("the unread count cleared", async () =>
    JSON.stringify((await shownIn(client)).rows) === JSON.stringify(rows) ? true : undefined,
  );
}

// Open sockets closed at random moments and in random ways; now and then the next upgrade is
// refused as well. Every attempt must keep to the delay that applies to it.
async function randomCloses(service: StandIn, durationMs: number, log: (line: string) => void) {
  const closers: (() => void)[] = [
    () => service.control.closeSockets({ userId: ALICE, code: 1001 }),
    () => service.control.closeSockets({ userId: ALICE, code: 1011, reason: "x" }),
    () => service.control.closeSockets({ userId: ALICE, code: 1000 }),
    () => service.control.closeSockets({ userId: ALICE, code: 4000, reason: "?" }),
    () => service.control.terminateSockets({ userId: ALICE }),
  ];

  const closesAt: number[] = [];
  let refusals = 0;
  const seen = new Set<number>();
  service.control.clearFrames();
  const end = Date.now() + durationMs;
  while (Date.now() < end) {
    const socket = await newSocket(service, seen);
    seen.add(socket.socketId);
    await sleep(random(0, 1_200));
    // At most one refusal in a row: two would be the fifth failure, and a sign-out.
    if (Math.random() < 0.3) {
      service.control.forceResponse({ path: "/ws", status: 503, body: "busy", times: 1 });
      refusals += 1;
    }
    const close = closers[Math.floor(Math.random() * closers.length)];
    closesAt.push(Date.now());
    close?.();
  }
  await newSocket(service, seen);
  const attempts: Attempt[] = service.control.upgrades();
  const early: EarlyAttempt[] = [];
  let minGapAfterCloseMs = Infinity;
  let minGapAfterRefusalMs = Infinity;
  for (const [i, attempt] of attempts.entries()) {
    const previous = attempts[i - 1];
    if (previous && !previous.accepted) {
      const gapMs = attempt.atMs - previous.atMs;
      minGapAfterRefusalMs = Math.min(minGapAfterRefusalMs, gapMs);
      if (gapMs < SECOND_DELAY_MS - CLOCK_SLACK_MS) {
        early.push({ after: "refusal", gapMs, allowedMs: SECOND_DELAY_MS });
      }
      continue;
    }
    // The close of the socket that the previous attempt opened: the last one before this one.
    const from = previous?.atMs ?? 0;
    const closedAt = closesAt.filter((t) => t >= from && t <= attempt.atMs).at(-1);
    const gapMs = closedAt === undefined ? -1 : attempt.atMs - closedAt;
    if (closedAt !== undefined) minGapAfterCloseMs = Math.min(minGapAfterCloseMs, gapMs);
    if (gapMs < FIRST_DELAY_MS - CLOCK_SLACK_MS) {
      early.push({ after: "close", gapMs, allowedMs: FIRST_DELAY_MS });
    }
  }
  log(
    `storm: ${closesAt.length} closes, ${refusals} refusals, ${attempts.length} attempts, ` +
      `shortest gaps ${minGapAfterCloseMs} ms after a close, ${minGapAfterRefusalMs} ms after a refusal`,
  );
  return {
    closes: closesAt.length,
    refusals,
    attempts: attempts.length,
    early,
    minGapAfterCloseMs,
    minGapAfterRefusalMs,
  };
}

// Every upgrade refused once the open socket is closed: the attempts come 500 and 1,000 ms apart
// and the client signs out at its fifth failure in a row, after which nothing tries again.
async function refuseEverything(client: Client, service: StandIn) {
  service.control.clearFrames();
  service.control.forceResponse({ path: "/ws", status: 503, body: "down" });
  const closedAt = Date.now();
  service.control.closeSockets({ userId: ALICE, code: 1001 });
  const view = await waitFor("the sign-in screen", async () =>
    (await shownIn(client)).view === "LoginScreen" ? true : undefined,
  ).catch(() => false);
  const signedOutAt = Date.now();
  const times = [closedAt, ...service.control.upgrades().map((a) => a.atMs)];
  const gapsMs = times.slice(1).map((t, i) => t - (times[i] ?? t));
  // The next attempt would have come 2,000 ms after the last.
  await sleep(2 * SECOND_DELAY_MS + FIRST_DELAY_MS);
  const attemptsAfterSignOut = service.control
    .upgrades()
    .filter((a) => a.atMs > signedOutAt).length;
  service.control.clearOverrides();
  return { gapsMs, signedOut: view === true, attemptsAfterSignOut };
}
