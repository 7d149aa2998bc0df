// Two clients, alice and bob, exchange messages through the stand-in while their presence changes.
// Every message goes through a client's own send path: some typed into alice's chat window, the
// rest handed to the main window's bridge as a chat window hands them. A day file keeps only the
// last 250 records, so the messages go in rounds of fewer than that; after each round both
// clients' day files must hold exactly the last records of the conversation, each once, every
// direction in the service's order. At the end the unread counts of both clients must match what
// the service counts.
import { DAY_FILE_CAP } from "../../../ui/history/records";
import { invokeIn } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import type { Display } from "../harness/display";
import { treePssKiB } from "../harness/memory";
import type { StandIn } from "../harness/service";
import { WAIT_MS, waitFor } from "../harness/wait";
import { inWindow } from "../harness/windows";
import {
  type DayRecord,
  openSenderWindow,
  readSettings,
  recordsOf,
  signInWithToken,
} from "./support";

export interface LoadOptions {
  display: Display;
  service: StandIn;
  messages: number;
  // Messages of each round, both directions together; below the day file's cap.
  round?: number;
  // Every this many messages of alice is typed into her chat window.
  typedEvery?: number;
  log?: (line: string) => void;
}

export interface LoadFigures {
  messages: number;
  typed: number;
  rounds: number;
  presenceChanges: number;
  // Ids the service stored that a client's day files never held, or held more than once.
  missing: string[];
  duplicated: string[];
  // Rounds whose day file did not read as the conversation's last records, in order.
  misordered: string[];
  // Ids that reached the service more than once for one send.
  storedTwice: number;
  // Alice's chat window is open: she has read everything (the service is told only when a chat
  // window opens). Bob has none: his count is every message of alice, on both ends.
  unread: { side: string; client: number; service: number; expected: [number, number] }[];
  // The buddy's state as each client's buddy list shows it, against the last one set.
  presence: { side: string; shown: string; expected: string }[];
  // Proportional set size of each client's process tree after each round, alice then bob, MiB.
  memoryMiB: [number, number][];
  durationMs: number;
}

const ALICE = { id: 1, name: "Alice Adams" };
const BOB = { id: 2, name: "Bob Brown" };
const STATES = ["away", "busy", "online"] as const;

interface Side {
  me: number;
  buddy: number;
  client: Client;
}

// Hands the message to the main window as the chat window does on Enter.
async function sendThroughBridge(client: Client, to: number, body: string): Promise<void> {
  const sent = await invokeIn(client.browser, "event.emit_to", {
    label: "main",
    event: "chat:send",
    payload: { toUserId: to, body, clientMsgId: `load-${body}`, attachments: [] },
  });
  if (!sent.ok) throw new Error(`chat:send ${body}: ${sent.reason}`);
}

// Types the message into the composer and presses Enter.
async function sendTyped(browser: WebdriverIO.Browser, body: string): Promise<void> {
  await browser.$("textarea").setValue(body);
  await browser.keys("Enter");
}

async function unreadAtService(service: StandIn, userId: number): Promise<Record<string, number>> {
  const response = await fetch(`${service.url}/messages/unread-counts`, {
    headers: { Authorization: `Bearer ${service.control.issueToken(userId)}` },
  });
  const reply = (await response.json()) as { unreadCounts?: Record<string, number> };
  return reply.unreadCounts ?? {};
}

// Waits for the service to hand the message to the recipient's socket.
async function delivered(service: StandIn, to: number, body: string, afterSeq: number) {
  let seq = afterSeq;
  for (;;) {
    const frame = await service.control.waitForFrame({
      userId: to,
      type: "MSG_RECV",
      dir: "toClient",
      afterSeq: seq,
      timeoutMs: WAIT_MS,
    });
    if ((JSON.parse(frame.text) as { data: { body: string } }).data.body === body) return;
    seq = frame.seq;
  }
}

// The service's messages between the two, in the order it stored them.
const stored = (service: StandIn) =>
  service.control
    .messages({ userId: ALICE.id })
    .filter((m) => m.fromUserId === BOB.id || m.toUserId === BOB.id);

// Whether the day file's records are the last records of the conversation: each once, and each
// direction in the service's order (across directions the two clients may have taken them in
// different turns).
function readsAsTail(records: DayRecord[], expected: { id: string; out: boolean }[]): string {
  const ids = records.map((record) => record.id);
  if (new Set(ids).size !== ids.length) return "an id twice";
  const want = expected.slice(-DAY_FILE_CAP);
  if (ids.length !== want.length) return `${ids.length} records, not ${want.length}`;
  for (const dir of ["in", "out"] as const) {
    const got = records.filter((record) => record.dir === dir).map((record) => record.id);
    const wanted = want.filter((each) => each.out === (dir === "out")).map((each) => each.id);
    if (got.join() !== wanted.join()) return `the "${dir}" records differ`;
  }
  return "";
}

export async function runLoad(options: LoadOptions): Promise<LoadFigures> {
  const { service, display, log = () => undefined } = options;
  const round = Math.min(options.round ?? 200, DAY_FILE_CAP - 10);
  const typedEvery = options.typedEvery ?? 25;
  const began = Date.now();
  service.control.reset();

  const sides: Side[] = [];
  for (const [me, buddy] of [
    [ALICE, BOB],
    [BOB, ALICE],
  ] as const) {
    const client = await startClient({ display, home: makeHome(`load-${me.id}`) });
    await signInWithToken(client, service, me.id);
    sides.push({ me: me.id, buddy: buddy.id, client });
  }
  const [alice, bob] = sides as [Side, Side];

  // Alice reads in her chat window; bob's messages from alice stay unread.
  const aliceMain = await inWindow(alice.client.browser, "main");
  const row = await aliceMain.$(`button*=${BOB.name}`);
  await row.waitForClickable();
  await row.click();
  const aliceChat = await inWindow(alice.client.browser, `chat-${BOB.id}`);
  await aliceChat.$("main[data-listening=true]").waitForExist();
  // Bob sends from a window with his chat window's label but no conversation in it: a chat window
  // would read alice's messages, which stay unread at bob's.
  await inWindow(bob.client.browser, "main");
  await bob.client.browser.switchToWindow(await openSenderWindow(bob.client, ALICE.id));

  const figures: LoadFigures = {
    messages: 0,
    typed: 0,
    rounds: 0,
    presenceChanges: 0,
    missing: [],
    duplicated: [],
    misordered: [],
    storedTwice: 0,
    unread: [],
    presence: [],
    memoryMiB: [],
    durationMs: 0,
  };
  const seenOnDisk = new Map<number, Set<string>>(sides.map((side) => [side.me, new Set()]));

  // Each message is sent once the buddy's socket has been handed the one before, so that each
  // direction has one order; the two directions run side by side.
  const streams = async (from: Side, count: number, offset: number) => {
    for (let i = 0; i < count; i += 1) {
      const n = offset + i;
      const body = `m${n} from ${from.me}`;
      const afterSeq = service.control.lastFrameSeq();
      if (from === alice && n % typedEvery === 0) {
        await sendTyped(aliceChat, body);
        figures.typed += 1;
      } else {
        await sendThroughBridge(from.client, from.buddy, body);
      }
      await delivered(service, from.buddy, body, afterSeq);
    }
  };

  let presenceTurn = 0;
  const lastState = new Map<number, string>();
  const changePresence = () => {
    const side = sides[presenceTurn % 2] as Side;
    const state = STATES[presenceTurn % STATES.length] ?? "online";
    service.control.setPresence(side.me, { state, note: `turn ${presenceTurn}` });
    lastState.set(side.me, state);
    presenceTurn += 1;
    figures.presenceChanges += 1;
  };

  while (figures.messages < options.messages) {
    const size = Math.min(round, options.messages - figures.messages);
    const fromAlice = Math.ceil(size / 2);
    let presenceDuring = true;
    const presence = (async () => {
      while (presenceDuring) {
        changePresence();
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    })();
    // Alice's and bob's streams go at once; the counter gives each message its own number.
    const start = figures.messages;
    await Promise.all([
      streams(alice, fromAlice, start),
      streams(bob, size - fromAlice, start + fromAlice),
    ]);
    presenceDuring = false;
    await presence;
    figures.messages += size;
    figures.rounds += 1;

    const conversation = stored(service).map((m) => ({ id: m.msgId, from: m.fromUserId }));
    for (const side of sides) {
      const expected = conversation.map((m) => ({ id: m.id, out: m.from === side.me }));
      // The day files are written 250 ms after the last change: wait for them to settle.
      let verdict = "";
      await waitFor(
        `side ${side.me}'s day file after round ${figures.rounds}`,
        () => {
          verdict = readsAsTail(recordsOf(side.client.home, side.me, side.buddy), expected);
          return verdict === "" ? true : undefined;
        },
        WAIT_MS,
        200,
      ).catch(() =>
        figures.misordered.push(`user ${side.me}, round ${figures.rounds}: ${verdict}`),
      );
      const ids = recordsOf(side.client.home, side.me, side.buddy).map((record) => record.id);
      for (const [index, id] of ids.entries()) {
        if (ids.indexOf(id) !== index) figures.duplicated.push(`user ${side.me}: ${id}`);
        seenOnDisk.get(side.me)?.add(id);
      }
    }
    const memory = sides.map((side) => Math.round(treePssKiB(side.client.pid) / 1024));
    figures.memoryMiB.push([memory[0] ?? 0, memory[1] ?? 0]);
    log(
      `round ${figures.rounds}: ${figures.messages}/${options.messages} messages, ` +
        `${figures.typed} typed, ${figures.presenceChanges} presence changes, ` +
        `${figures.misordered.length} bad rounds, ${Math.round((Date.now() - began) / 1000)} s, ` +
        `PSS alice/bob ${memory.join("/")} MiB`,
    );
  }

  const all = stored(service);
  const bodies = new Map<string, number>();
  for (const message of all) bodies.set(message.body, (bodies.get(message.body) ?? 0) + 1);
  figures.storedTwice = [...bodies.values()].filter((count) => count > 1).length;
  for (const side of sides) {
    const seen = seenOnDisk.get(side.me) ?? new Set<string>();
    for (const message of all) {
      if (!seen.has(message.msgId)) figures.missing.push(`user ${side.me}: ${message.msgId}`);
    }
  }

  // The last presence change has reached the buddy's list.
  for (const side of sides) {
    const expected = lastState.get(side.buddy) ?? "online";
    const main = await inWindow(side.client.browser, "main");
    const label = expected.charAt(0).toUpperCase() + expected.slice(1);
    const shown = await waitFor(`user ${side.me}'s list to show ${label}`, async () => {
      const text = await main.$(`button[data-buddy-row="${side.buddy}"]`).getText();
      return text.includes(`(${label})`) ? text : undefined;
    }).catch(() => main.$(`button[data-buddy-row="${side.buddy}"]`).getText());
    figures.presence.push({ side: `user ${side.me}`, shown, expected: label });
  }

  // Unread: what each client counted against what the service counts and what was sent.
  const serviceUnread = await Promise.all(sides.map((side) => unreadAtService(service, side.me)));
  for (const side of sides) await side.client.stop();
  for (const [index, side] of sides.entries()) {
    const counts = readSettings(side.client.home)?.value?.profile?.unreadCounts as
      Record<string, number> | undefined;
    const received = all.filter((m) => m.toUserId === side.me).length;
    figures.unread.push({
      side: `user ${side.me} from ${side.buddy}`,
      client: Number(counts?.[String(side.buddy)] ?? 0),
      service: Number(serviceUnread[index]?.[String(side.buddy)] ?? 0),
      expected: [side === alice ? 0 : received, received],
    });
  }
  figures.durationMs = Date.now() - began;
  return figures;
}
