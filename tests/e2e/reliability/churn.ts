// Windows opened and closed as a hurried user does: a chat window opened from the buddy list, or a
// group chat started from the picker window, closed with the window manager's close button
// 0–500 ms after it appears, while messages, nudges and group messages arrive and play their
// sounds (the group's arrive in the newest group). After every round the main window must answer; a round that it
// does not is a freeze, and the run stops there.
import { GROUP_ASK_INTERVAL_MS } from "../../../ui/hubCore/groupSessions";
import { handlesByLabel } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import type { Display } from "../harness/display";
import type { StandIn } from "../harness/service";
import { IN_PAGE_WAIT_MS, sleep, WAIT_MS, waitFor } from "../harness/wait";
import { X11 } from "../harness/x11";
import { connectPeer, type Peer } from "./peer";
import { signInWithToken } from "./support";

const ALICE = 1;
const BOB = 2;
const CHAT_TITLE = "Chat \u2013 Bob Brown";
const INVITED_TITLE = "Group \u2013 Bob Brown";
const GROUP_TITLE = "Group \u2013 Group Chat";
// How long the main window may take to answer, or a window to appear or go, before it counts as
// frozen: a frozen web process never answers again, a busy machine answers late.
const ANSWER_LIMIT_MS = WAIT_MS;

export type ChurnKind = "chat" | "group";

export interface ChurnFigures {
  rounds: Record<ChurnKind, number>;
  // The first round in which the program stopped answering, or undefined.
  freeze: { kind: ChurnKind; round: number; what: string } | undefined;
  messages: number;
  nudges: number;
  groupMessages: number;
  slowestAnswerMs: number;
  durationMs: number;
}

export interface ChurnOptions {
  display: Display;
  service: StandIn;
  rounds: Record<ChurnKind, number>;
  // Largest wait between a window appearing and its close.
  maxCloseDelayMs?: number;
  log?: (line: string) => void;
}

class Frozen extends Error {}

async function within<T>(what: string, work: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Frozen(what)), ANSWER_LIMIT_MS);
  });
  try {
    return await Promise.race([work, limit]);
  } finally {
    clearTimeout(timer);
  }
}

// The main page runs a script and answers; its time in milliseconds.
async function mainAnswers(client: Client): Promise<number> {
  const started = Date.now();
  await within(
    "the main window to answer",
    client.browser.execute(() => document.querySelectorAll("button").length),
  );
  return Date.now() - started;
}

// The user's own group chat: the picker from the main window, Bob and Carol ticked, Create. The
// driver is back in the main window when this returns.
async function startGroupFromPicker(client: Client, x11: X11): Promise<void> {
  const { browser } = client;
  const main = await browser.getWindowHandle();
  await within(
    "the picker to be asked for",
    browser.execute(() =>
      document.querySelector<HTMLButtonElement>('button[aria-label="Start group chat"]')?.click(),
    ),
  );
  await within(
    "the picker to appear",
    (async () => {
      while ((await x11.windowsOf(client.pid, "Start Group Chat")).length === 0) await sleep(10);
    })(),
  );
  const picker = (await handlesByLabel(browser)).get("start-group-chat");
  if (!picker) throw new Error("no picker window");
  await browser.switchToWindow(picker);
  try {
    const chosen = await within(
      "the picker to list the buddies",
      browser.executeAsync((limitMs: number, done: (chosen: boolean) => void) => {
        const started = Date.now();
        const choose = () => {
          const boxes = [2, 3].map((id) =>
            document.querySelector<HTMLInputElement>(
              `label[data-user-id="${id}"] input[type=checkbox]`,
            ),
          );
          if (boxes.some((box) => !box)) {
            if (Date.now() - started > limitMs) return done(false);
            return setTimeout(choose, 10);
          }
          for (const box of boxes) box?.click();
          const create = [...document.querySelectorAll("button")].find(
            (button) => button.textContent === "Create",
          );
          // In a moment: the picker closes itself on the click.
          setTimeout(() => create?.click(), 20);
          done(create !== undefined);
        };
        choose();
      }, IN_PAGE_WAIT_MS),
    );
    if (!chosen) throw new Error("the picker listed no buddies to choose");
  } finally {
    await browser.switchToWindow(main);
  }
}

async function openChatFromList(client: Client): Promise<void> {
  const clicked = await within(
    "the buddy row to be clicked",
    client.browser.execute((name: string) => {
      const row = [...document.querySelectorAll("button")].find((button) =>
        button.textContent?.includes(name),
      );
      row?.click();
      return row !== undefined;
    }, "Bob Brown"),
  );
  if (!clicked) throw new Error("no buddy row for Bob Brown");
}

export async function runChurn(options: ChurnOptions): Promise<ChurnFigures> {
  const { service, display, log = () => undefined } = options;
  const maxDelay = options.maxCloseDelayMs ?? 500;
  const began = Date.now();
  const figures: ChurnFigures = {
    rounds: { chat: 0, group: 0 },
    freeze: undefined,
    messages: 0,
    nudges: 0,
    groupMessages: 0,
    slowestAnswerMs: 0,
    durationMs: 0,
  };
  const x11 = new X11(display.name);
  const client = await startClient({ display, home: makeHome("churn-alice") });
  const peers: Peer[] = [];
  let arriving = false;
  let noise: Promise<void> = Promise.resolve();
  try {
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, service, ALICE);
    await client.browser.$("button*=Bob Brown").waitForExist();

    const bob = await connectPeer(service, BOB);
    peers.push(bob);
    bob.send("CREATE_GROUP_SESSION", { inviteUserIds: [ALICE] });
    const sessionId = String((await bob.frame("GROUP_SESSION_CREATED")).data.sessionId);
    await waitFor("alice to join the group", () =>
      service.control.groups().find((group) => group.sessionId === sessionId)?.members.length === 2
        ? true
        : undefined,
    );
    const windowsOf = (title: string) => x11.windowsOf(client.pid, title);
    // The invitation opened the group window; the rounds start with none.
    const first = await waitFor(
      "the first group window",
      async () => (await windowsOf(INVITED_TITLE))[0],
    );
    await x11.command("wmctrl", ["-i", "-c", first]);
    await waitFor("the first group window to close", async () =>
      (await windowsOf(INVITED_TITLE)).length === 0 ? true : undefined,
    );
    let groupSession = sessionId;

    arriving = true;
    noise = (async () => {
      for (let i = 0; arriving; i += 1) {
        const pick = i % 3;
        if (pick === 0) {
          service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: `churn ${i}` });
          figures.messages += 1;
        } else if (pick === 1) {
          bob.send("NUDGE", { toUserId: ALICE });
          figures.nudges += 1;
        } else {
          bob.send("GROUP_MSG_SEND", {
            sessionId: groupSession,
            body: `group ${i}`,
            clientMsgId: `g${i}`,
          });
          figures.groupMessages += 1;
        }
        await sleep(150 + Math.random() * 350);
      }
    })();

    // A person asks for a group no faster than this; quicker creates count as windows nobody
    // asked for, of which the client opens only a few a minute.
    let lastGroupWindowAt = 0;
    const open: Record<ChurnKind, () => Promise<void>> = {
      chat: () => openChatFromList(client),
      group: async () => {
        await sleep(lastGroupWindowAt + GROUP_ASK_INTERVAL_MS + 100 - Date.now());
        const before = service.control.groups().length;
        await startGroupFromPicker(client, x11);
        // Bob joins the new group, and its messages arrive there from now on.
        const created = await within(
          "the group to be created",
          (async () => {
            for (;;) {
              const groups = service.control.groups();
              if (groups.length > before) return groups[groups.length - 1];
              await sleep(10);
            }
          })(),
        );
        if (created) {
          bob.send("JOIN_GROUP_SESSION", { sessionId: created.sessionId });
          groupSession = created.sessionId;
        }
      },
    };
    const titles: Record<ChurnKind, string> = { chat: CHAT_TITLE, group: GROUP_TITLE };

    const round = async (kind: ChurnKind, index: number) => {
      const title = titles[kind];
      await open[kind]();
      const xid = await within(
        `the ${kind} window to appear`,
        (async () => {
          for (;;) {
            const found = (await windowsOf(title))[0];
            if (found) return found;
            await sleep(10);
          }
        })(),
      );
      if (kind === "group") lastGroupWindowAt = Date.now();
      await sleep(Math.random() * maxDelay);
      await x11.command("wmctrl", ["-i", "-c", xid]);
      await within(
        `the ${kind} window to close`,
        (async () => {
          while ((await windowsOf(title)).length > 0) await sleep(20);
        })(),
      );
      figures.slowestAnswerMs = Math.max(figures.slowestAnswerMs, await mainAnswers(client));
      figures.rounds[kind] = index + 1;
    };

    const order: ChurnKind[] = [];
    for (let i = 0; i < Math.max(options.rounds.chat, options.rounds.group); i += 1) {
      if (i < options.rounds.chat) order.push("chat");
      if (i < options.rounds.group) order.push("group");
    }
    for (const kind of order) {
      const index = figures.rounds[kind];
      try {
        await round(kind, index);
      } catch (error) {
        if (!(error instanceof Frozen)) throw error;
        figures.freeze = { kind, round: index + 1, what: error.message };
        log(`${kind} round ${index + 1}: no answer from ${error.message}`);
        log(`the client's last lines:\n${client.output().split("\n").slice(-40).join("\n")}`);
        break;
      }
      const done = figures.rounds.chat + figures.rounds.group;
      if (done % 50 === 0) log(`${done} rounds: ${JSON.stringify(figures.rounds)}`);
    }
  } finally {
    arriving = false;
    await noise;
    await Promise.all(peers.map((peer) => peer.close()));
    await client.stop();
  }
  figures.durationMs = Date.now() - began;
  return figures;
}
