import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import { connectPeer, type Peer } from "./reliability/peer";
import { signInWithToken } from "./reliability/support";

// Right-to-left texts in the real web view: Hebrew, Arabic and mixed messages from a buddy whose
// name is Hebrew, in the chat window and in a group chat window. Each text is measured where the
// web view draws it: the direction of its body, and the left edges of some of its words, which
// give their order on the screen and the side the text starts at. English lines keep the layout
// they always had.
const ALICE = 1;
// Its "!" ends it: outside an isolate it would take the direction of the English words after it.
const BUDDY_NAME = "דנה (בבית)!";

interface Shown {
  // Words of the text (each its first occurrence) from left to right on the screen.
  leftToRight: string[];
  direction: "rtl" | "ltr";
}

// The line's text starts at the right edge of its body for "rtl", at the left one for "ltr".
const LINES: Record<string, { body: string; shown: Shown }> = {
  Hebrew: {
    body: "שלום לכולם, מה נשמע?",
    shown: { leftToRight: ["?", "נשמע", "מה", "לכולם", "שלום"], direction: "rtl" },
  },
  Arabic: {
    body: "مرحبا بكم، كيف الحال",
    shown: { leftToRight: ["الحال", "كيف", "بكم", "مرحبا"], direction: "rtl" },
  },
  "Hebrew with an English name and a number": {
    body: "אני גר ב-Tel Aviv כבר 15 שנים",
    shown: {
      leftToRight: ["שנים", "15", "כבר", "Tel", "Aviv", "גר", "אני"],
      direction: "rtl",
    },
  },
  "English with a Hebrew phrase": {
    body: "I said שלום עולם to everyone",
    shown: { leftToRight: ["I", "said", "עולם", "שלום", "to", "everyone"], direction: "ltr" },
  },
  English: {
    body: "Hello there, how are you?",
    shown: { leftToRight: ["Hello", "there", "how", "are", "you?"], direction: "ltr" },
  },
};

// Where a window keeps a line, its head and its body.
interface Window {
  line: string;
  head: string;
  body: string;
}
const CHAT: Window = {
  line: "[data-line]",
  head: ".chat-line-head",
  body: "[data-testid=message-body]",
};
const GROUP: Window = {
  line: "[data-line]",
  head: "[data-line=message] > div:first-child",
  body: "[data-line=message] > div:last-child",
};

interface Edges {
  left: number;
  right: number;
}
interface Measured {
  direction: string;
  line: Edges;
  head: Edges[]; // the head's pieces (name, time)
  body: Edges;
  words: (Edges | null)[];
}

// Measures the line whose body (or, for a line without one, whole text) is `text`: the edges of
// its parts and of the first occurrence of each word, from the ranges of their characters.
const measure = (browser: WebdriverIO.Browser, where: Window, text: string, words: string[]) =>
  browser.execute(
    (at: Window, wanted: string, probes: string[]): Measured | null => {
      const edges = (rects: Iterable<DOMRect>): Edges => {
        const drawn = [...rects].filter((rect) => rect.width > 0.5);
        return {
          left: Math.min(...drawn.map((rect) => rect.left)),
          right: Math.max(...drawn.map((rect) => rect.right)),
        };
      };
      const candidates = [...document.querySelectorAll<HTMLElement>(`${at.body}, ${at.line}`)];
      // The newest such line, which the window keeps in view.
      const body = candidates.findLast((element) => element.textContent === wanted);
      const line = body?.closest<HTMLElement>(at.line);
      if (!body || !line) return null;
      const texts: Text[] = [];
      const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
      const point = (offset: number): [Text, number] => {
        let left = offset;
        for (const node of texts) {
          if (left <= node.length) return [node, left];
          left -= node.length;
        }
        throw new Error(`no offset ${offset}`);
      };
      const word = (probe: string): Edges | null => {
        const start = wanted.indexOf(probe);
        if (start < 0) return null;
        const range = document.createRange();
        range.setStart(...point(start));
        range.setEnd(...point(start + probe.length));
        const found = edges(range.getClientRects());
        return Number.isFinite(found.left) ? found : null;
      };
      const head = line.querySelector(at.head);
      return {
        direction: getComputedStyle(body).direction,
        line: edges([line.getBoundingClientRect()]),
        head: [...(head?.children ?? [])].map((piece) => edges([piece.getBoundingClientRect()])),
        body: edges([body.getBoundingClientRect()]),
        words: probes.map(word),
      };
    },
    where,
    text,
    words,
  );

async function measured(
  browser: WebdriverIO.Browser,
  where: Window,
  text: string,
  words: string[],
) {
  // A line out of view is laid out only once it comes near: until then its words have no place.
  return waitFor(`the line "${text.slice(0, 40)}" drawn`, async () => {
    const found = await measure(browser, where, text, words);
    return found?.words.every((word) => word !== null) ? found : undefined;
  });
}

// The words' left edges, in the order given.
const lefts = (found: Measured) => found.words.map((word) => word?.left ?? Number.NaN);
const rising = (values: number[]) =>
  values.every((value, i) => i === 0 || value > (values[i - 1] ?? Number.NaN));
const near = (a: number, b: number) => Math.abs(a - b) <= 1;

function expectShown(found: Measured, { leftToRight, direction }: Shown) {
  expect({ direction: found.direction, inOrder: rising(lefts(found)) }).toEqual({
    direction,
    inOrder: true,
  });
  // The text starts at its own side of the body.
  const start =
    direction === "rtl"
      ? near(Math.max(...found.words.map((word) => word?.right ?? 0)), found.body.right)
      : near(Math.min(...lefts(found)), found.body.left);
  expect(start, `${leftToRight.join(" ")} starts at the ${direction} side`).toBe(true);
}

const world = sharedServiceAndDisplay();
let client: Client;
let buddy: number;
let peer: Peer | undefined;

beforeAll(async () => {
  world.service.control.reset();
  buddy = world.service.control.addUser({
    email: "dana@example.com",
    password: "password",
    displayName: BUDDY_NAME,
  }).userId;
  world.service.control.linkBuddies(ALICE, buddy);
  world.service.control.setPresence(buddy, { state: "online", device: "desktop" });
  client = await startClient({ display: world.display, home: makeHome("text-direction") });
  await signInWithToken(client, world.service, ALICE);
  peer = await connectPeer(world.service, buddy);
});

afterAll(async () => {
  await peer?.close();
  await client?.stop();
});

describe("the chat window", () => {
  let chat: WebdriverIO.Browser;

  beforeAll(async () => {
    const row = await client.browser.$("button*=בבית");
    await row.waitForClickable();
    await row.click();
    chat = await inWindow(client.browser, `chat-${buddy}`);
    await chat.$("main[data-listening=true]").waitForExist();
    for (const { body } of Object.values(LINES)) {
      world.service.control.sendMessage({ fromUserId: buddy, toUserId: ALICE, body });
    }
  });

  it.each(Object.entries(LINES))("lays out a %s line in its own direction", async (_, line) => {
    expectShown(await measured(chat, CHAT, line.body, line.shown.leftToRight), line.shown);
  });

  it.each(Object.entries(LINES))(
    "keeps a %s line's head where it is and its indent on the side it starts",
    async (_, line) => {
      const found = await measured(chat, CHAT, line.body, []);
      const [name, time] = found.head;
      expect(near(name?.left ?? -1, found.line.left)).toBe(true);
      expect(near(time?.right ?? -1, found.line.right)).toBe(true);
      const indent =
        line.shown.direction === "ltr"
          ? found.body.left - found.line.left
          : found.line.right - found.body.right;
      expect(near(indent, 8), `indent ${indent}`).toBe(true);
    },
  );

  it("shows the buddy's name as one piece in the head and in a nudge's sentence", async () => {
    // The name's own order, right to left (its "!" at its left end), then what follows it.
    const order = ["!", ")", "בבית", "(", "דנה"];
    const head = await measured(
      chat,
      { ...CHAT, body: ".chat-line-head > span" },
      `${BUDDY_NAME} says:`,
      [...order, "says"],
    );
    expect(rising(lefts(head))).toBe(true);
    peer?.send("NUDGE", { toUserId: ALICE });
    const nudge = await measured(
      chat,
      { ...CHAT, body: "[data-line=system]" },
      `${BUDDY_NAME} nudged you`,
      [...order, "nudged", "you"],
    );
    expect(rising(lefts(nudge))).toBe(true);
  });

  it("lays out each paragraph of a line in the direction of its own text", async () => {
    const body = "Hello team\nשלום לכולם";
    world.service.control.sendMessage({ fromUserId: buddy, toUserId: ALICE, body });
    const found = await measured(chat, CHAT, body, ["Hello", "שלום"]);
    expect(found.direction).toBe("ltr");
    expect(near(found.words[0]?.left ?? -1, found.body.left)).toBe(true);
    expect(near(found.words[1]?.right ?? -1, found.body.right)).toBe(true);
  });

  it("lays out a text too long to draw whole in its direction, part by part", async () => {
    const body = `${"שלום עולם ".repeat(2_200)}\nסוף ההודעה`;
    world.service.control.sendMessage({ fromUserId: buddy, toUserId: ALICE, body });
    const found = await measured(chat, CHAT, body, ["סוף", "ההודעה"]);
    const parts = await chat.execute(
      () =>
        [...document.querySelectorAll("[data-testid=message-body]")]
          .at(-1)
          ?.querySelectorAll("[data-text-part]").length,
    );
    expect(parts).toBeGreaterThan(1);
    expect(found.direction).toBe("rtl");
    // Right to left: the last paragraph's first word at the right end.
    expect(rising(lefts(found).reverse())).toBe(true);
    expect(near(found.words[0]?.right ?? -1, found.body.right)).toBe(true);
  });
});

describe("a group chat window", () => {
  let group: WebdriverIO.Browser;

  beforeAll(async () => {
    peer?.send("CREATE_GROUP_SESSION", { inviteUserIds: [ALICE] });
    const sessionId = String((await peer?.frame("GROUP_SESSION_CREATED"))?.data.sessionId);
    group = await inWindow(client.browser, `group-${sessionId}`);
    await group.$("main[data-listening=true]").waitForExist();
    Object.values(LINES).forEach(({ body }, index) => {
      peer?.send("GROUP_MSG_SEND", { sessionId, body, clientMsgId: `d${index}` });
    });
  });

  it.each(Object.entries(LINES))("lays out a %s line in its own direction", async (_, line) => {
    const found = await measured(group, GROUP, line.body, line.shown.leftToRight);
    expectShown(found, line.shown);
    // The head (name, then time) starts at the line's left whatever the text.
    expect(near(found.head[0]?.left ?? -1, found.line.left)).toBe(true);
  });
});
