import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { handlesByLabel } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import { type Display, startDisplay } from "../harness/display";
import { stopAll } from "../harness/processes";
import { type StandIn, startStandIn } from "../harness/service";
import { sleep, waitFor } from "../harness/wait";
import { connectPeer, type Peer } from "./peer";
import { signInWithToken } from "./support";

// Words without a single break: 200 of the service's longest messages (20,000 characters) waiting
// unread, and words of millions of characters in raw frames of a hostile service. A chat window
// must show them all soon after it opens or they arrive, answer a script meanwhile, and wrap each
// word inside its line.
const ALICE = 1;
const BOB = { id: 2, name: "Bob Brown" };
const WORD = 20_000;
const WORDS = 200;
const HUGE_WORD = 1_000_000;
// The group window has no text pass, only the layout: its word mixes directions, which the web
// view is slowest to wrap. (Frames of more than 1 MiB never reach the page; in UTF-8 these
// letters take 1.4 bytes each.)
const HUGE_GROUP_WORD = 700_000;
// The old build took minutes and stopped answering; the figures are printed, and a check fails
// only on that: lines never shown, or a page that does not answer for FROZEN_MS.
const FROZEN_MS = 10_000;
// Past this the lines count as never shown.
const GIVE_UP_MS = 60_000;

const alphanumeric = (n: number) =>
  Array.from({ length: n }, (_, i) => "abcdefghijklmnopqrstuvwxyz0123456789".charAt(i % 36)).join(
    "",
  );
// Latin, Hebrew and Arabic letters, without a break.
const mixedDirections = (n: number) => "ab\u05d0\u05d1cd\u0645\u0631ef".repeat(n).slice(0, n);
// Words a text pass may get stuck in: letters and digits (the start of an e-mail address), dots
// between letters, a link, and emoticons; and one that the web view is slow to wrap: letters of
// both directions. Each with what the line shows for it.
const KINDS: readonly { body: (n: number) => string; shown: (n: number) => string }[] = [
  { body: alphanumeric, shown: alphanumeric },
  { body: (n) => "a.".repeat(n / 2), shown: (n) => "a.".repeat(n / 2) },
  {
    body: (n) => `https://example.com/${"p".repeat(n - 20)}`,
    shown: (n) => `https://example.com/${"p".repeat(n - 20)}`,
  },
  { body: (n) => ":)".repeat(n / 2), shown: (n) => "\u{1F600}".repeat(n / 2) },
  { body: mixedDirections, shown: mixedDirections },
];

// Where a window keeps its lines: the scrolling box, the lines, and each message's text.
interface Lines {
  box: string;
  line: string;
  body: string;
}
const CHAT: Lines = {
  box: "[data-testid=conversation]",
  line: "[data-line]",
  body: "[data-testid=message-body]",
};
const GROUP: Lines = {
  box: "[data-part=lines]",
  line: "[data-line]",
  body: "[data-line=message] > div:last-child",
};

let service: StandIn;
let display: Display;
let client: Client;
let peer: Peer | undefined;

beforeAll(async () => {
  service = await startStandIn({ waitForPortMs: 600_000 });
  display = await startDisplay();
  service.control.reset();
  client = await startClient({ display, home: makeHome("long-words") });
  await signInWithToken(client, service, ALICE);
});

afterAll(async () => {
  await peer?.close();
  await client?.stop();
  await display?.stop();
  await service?.stop();
  await stopAll();
});

interface Shown {
  lengths: number[];
  // The end of the newest line is in view (a line of a long word is higher than the box); and
  // how far the box is scrolled from its end.
  endInView: boolean;
  fromEnd: number;
  // The last message's text, as wide as it is drawn, against the box: a word that does not wrap
  // sticks out.
  lastWidth: number;
  room: number;
}

// Only the newest line is measured: asking where a line out of view is makes the web view lay it
// out, which the window itself never does.
const shownIn = (browser: WebdriverIO.Browser, lines: Lines) =>
  browser.execute(({ box: boxAt, line: lineAt, body: bodyAt }: Lines): Shown => {
    const box = document.querySelector<HTMLElement>(boxAt);
    const bodies = [...document.querySelectorAll<HTMLElement>(bodyAt)];
    const last = box ? [...box.querySelectorAll(lineAt)].at(-1) : undefined;
    let endInView = false;
    if (box && last) {
      const line = last.getBoundingClientRect();
      const frame = box.getBoundingClientRect();
      endInView = line.bottom > frame.top && line.bottom <= frame.bottom;
    }
    return {
      lengths: bodies.map((body) => body.textContent?.length ?? 0),
      endInView,
      fromEnd: box ? box.scrollHeight - box.scrollTop - box.clientHeight : -1,
      lastWidth: bodies.at(-1)?.scrollWidth ?? 0,
      room: box?.clientWidth ?? 0,
    };
  }, lines);

interface Watch {
  // Every word in the page; then also the end of the newest line in view.
  presentMs: number | undefined;
  shownMs: number | undefined;
  longestAnswerMs: number;
  answers: number;
  last: Shown | undefined;
}

// Asks the page again and again what it shows: the wait for each answer is one figure, the times
// until the words are there and until they are shown are two more.
async function watch(
  browser: WebdriverIO.Browser,
  lines: Lines,
  startedAt: number,
  present: (shown: Shown) => boolean,
): Promise<Watch> {
  const seen: Watch = {
    presentMs: undefined,
    shownMs: undefined,
    longestAnswerMs: 0,
    answers: 0,
    last: undefined,
  };
  while (Date.now() - startedAt < GIVE_UP_MS) {
    const asked = Date.now();
    const shown = await shownIn(browser, lines);
    seen.longestAnswerMs = Math.max(seen.longestAnswerMs, Date.now() - asked);
    seen.answers += 1;
    seen.last = shown;
    if (present(shown)) {
      seen.presentMs ??= Date.now() - startedAt;
      if (shown.endInView) {
        seen.shownMs = Date.now() - startedAt;
        return seen;
      }
    }
    await sleep(50);
  }
  return seen;
}

function figures({ presentMs, shownMs, longestAnswerMs, answers, last }: Watch): string {
  const times =
    `in the page after ${presentMs ?? "never"} ms, shown after ${shownMs ?? "never"} ms;` +
    ` longest answer ${longestAnswerMs} ms of ${answers}`;
  if (!last) return times;
  return (
    `${times}; last seen: ${last.lengths.length} messages, the last of` +
    ` ${last.lengths.at(-1)} characters, its end ${last.endInView ? "" : "not "}in view` +
    ` (${last.fromEnd} px from the end of the box),` +
    ` ${last.lastWidth} px wide in ${last.room} px`
  );
}

function expectShownInTime(seen: Watch): void {
  expect(seen.shownMs).toBeDefined();
  expect(seen.longestAnswerMs).toBeLessThan(FROZEN_MS);
  // Wrapped inside the box, not wider than it.
  expect(seen.last?.lastWidth).toBeLessThanOrEqual(seen.last?.room ?? 0);
}

const bodiesIn = (browser: WebdriverIO.Browser, lines: Lines) =>
  browser.execute(
    (bodyAt: string) =>
      [...document.querySelectorAll(bodyAt)].map((body) => body.textContent ?? ""),
    lines.body,
  );

// Switches to the window; gives the longest wait for the pages' answers on the way.
async function inWindowTimingAnswers(
  label: string,
): Promise<{ window: WebdriverIO.Browser; waitedMs: number }> {
  const { browser } = client;
  let waitedMs = 0;
  const handle = await waitFor(
    `the window ${label}`,
    async () => {
      const asked = Date.now();
      const handles = await handlesByLabel(browser);
      waitedMs = Math.max(waitedMs, Date.now() - asked);
      return handles.get(label);
    },
    GIVE_UP_MS,
  );
  await browser.switchToWindow(handle);
  return { window: browser, waitedMs };
}

// A frame as a hostile service sends it, with the word as the text.
function sendWord(word: string, type: string, data: Record<string, unknown>): void {
  const tsUnix = Math.floor(Date.now() / 1000);
  const text = JSON.stringify({ type, data: { ...data, fromUserId: BOB.id, body: word, tsUnix } });
  expect(service.control.sendRaw({ userId: ALICE, text })).toBe(1);
}

describe("long unbroken words in the chat window", () => {
  it(`shows ${WORDS} unread ${WORD}-character words soon after it opens`, async () => {
    const expected: string[] = [];
    for (let i = 0; i < WORDS; i += 1) {
      const kind = KINDS[i % KINDS.length];
      if (!kind) throw new Error("no kind");
      // Each word its own: a number in front, then the kind's characters.
      const head = `${i}-`;
      expected.push(head + kind.shown(WORD - head.length));
      const body = head + kind.body(WORD - head.length);
      service.control.sendMessage({ fromUserId: BOB.id, toUserId: ALICE, body });
    }
    await waitFor(
      "the main window to take every message",
      () => (service.control.acks({ userId: ALICE }).length >= WORDS ? true : undefined),
      GIVE_UP_MS,
    );

    const row = await client.browser.$(`button*=${BOB.name}`);
    await row.waitForClickable();
    const openedAt = Date.now();
    await row.click();
    const { window: chat, waitedMs } = await inWindowTimingAnswers(`chat-${BOB.id}`);
    const seen = await watch(
      chat,
      CHAT,
      openedAt,
      ({ lengths }) =>
        lengths.length === WORDS && lengths.every((length, i) => length === expected[i]?.length),
    );
    console.log(
      `${WORDS} words of ${WORD} characters, from the click: ${figures(seen)};` +
        ` longest answer while the window opened ${waitedMs} ms`,
    );
    expect(waitedMs).toBeLessThan(FROZEN_MS);
    expectShownInTime(seen);
    expect(await bodiesIn(chat, CHAT)).toEqual(expected);
  }, 300_000);

  it(`shows a ${HUGE_WORD}-character word of a raw frame soon after it arrives`, async () => {
    const { window: chat } = await inWindowTimingAnswers(`chat-${BOB.id}`);
    const arrivedAt = Date.now();
    const word = alphanumeric(HUGE_WORD);
    sendWord(word, "MSG_RECV", { msgId: "huge-word", attachments: [] });
    const seen = await watch(chat, CHAT, arrivedAt, ({ lengths }) => lengths.at(-1) === HUGE_WORD);
    console.log(`a word of ${HUGE_WORD} characters, from its frame: ${figures(seen)}`);
    expectShownInTime(seen);
    const bodies = await bodiesIn(chat, CHAT);
    expect(bodies).toHaveLength(WORDS + 1);
    expect(bodies.at(-1) === word).toBe(true);
  }, 300_000);
});

describe("a long unbroken word in the group chat window", () => {
  it(`shows a ${HUGE_GROUP_WORD}-character word of a raw frame soon after it arrives`, async () => {
    peer = await connectPeer(service, BOB.id);
    peer.send("CREATE_GROUP_SESSION", { inviteUserIds: [ALICE] });
    const sessionId = String((await peer.frame("GROUP_SESSION_CREATED")).data.sessionId);
    const { window: group } = await inWindowTimingAnswers(`group-${sessionId}`);
    await group.$("main[data-listening=true]").waitForExist();

    const arrivedAt = Date.now();
    const word = mixedDirections(HUGE_GROUP_WORD);
    sendWord(word, "GROUP_MSG_RECV", { sessionId, msgId: "huge-word" });
    const seen = await watch(
      group,
      GROUP,
      arrivedAt,
      ({ lengths }) => lengths.at(-1) === HUGE_GROUP_WORD,
    );
    console.log(`a group word of ${HUGE_GROUP_WORD} characters, from its frame: ${figures(seen)}`);
    expectShownInTime(seen);
    expect((await bodiesIn(group, GROUP)).at(-1) === word).toBe(true);
  }, 300_000);
});
