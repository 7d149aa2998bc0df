import { afterEach, describe, expect, it } from "vitest";

import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { isAlive, killPid } from "./harness/processes";
import { waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import { readSettings, recordsOf, signInWithToken, waitForSocket } from "./reliability/support";

// The service sends a message again until the client acknowledges it, and the client
// acknowledges only once the message is in its day file, about 250 ms after it came. A
// connection lost in between, or a client killed in between, gets the message a second time:
// the client must acknowledge it again, and count, keep, announce and show it once.
const ALICE = 1;
const BOB = 2;

interface Counted {
  unread: number | undefined;
  cached: string[];
  inHistory: number;
}

// What alice's files hold of the message.
function countedOnDisk(home: ClientHome, body: string): Counted | undefined {
  const profile = readSettings(home)?.value?.profile;
  if (!profile) return undefined;
  const unread = (profile.unreadCounts as Record<string, number> | undefined)?.[String(BOB)];
  const lists = profile.cachedMessages as Record<string, { body: string }[]> | undefined;
  return {
    unread,
    cached: (lists?.[String(BOB)] ?? []).map((message) => message.body),
    inHistory: recordsOf(home, ALICE, BOB).filter((record) => record.body === body).length,
  };
}

describe("a message that the service sends again", () => {
  const world = sharedServiceAndDisplay();
  const clients: Client[] = [];

  afterEach(async () => {
    for (const client of clients.splice(0)) await client.stop();
    world.service.control.reset();
  });

  async function startAlice(home: ClientHome): Promise<Client> {
    const client = await startClient({ display: world.display, home });
    clients.push(client);
    return client;
  }

  const acknowledged = (msgId: string) =>
    waitFor("the acknowledgement", () =>
      world.service.control.acks({ userId: ALICE }).some((ack) => ack.msgId === msgId)
        ? true
        : undefined,
    );

  it("after the connection was lost before its acknowledgement is counted and shown once", async () => {
    const { control } = world.service;
    const alice = await startAlice(makeHome("redelivery-lost"));
    await signInWithToken(alice, world.service, ALICE);
    await alice.browser.$("[data-buddy-row]").waitForExist();

    control.cutOffAfter({ userId: ALICE, type: "MSG_RECV" });
    const body = "sent once, delivered twice";
    const { msgId } = control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body });
    await acknowledged(msgId);

    const deliveries = control.frames({ userId: ALICE, type: "MSG_RECV" }).length;
    const stored = control.messages({ userId: ALICE }).filter((m) => m.body === body).length;
    const onDisk = await waitFor("the files", () => {
      const counted = countedOnDisk(alice.home, body);
      return counted?.inHistory ? counted : undefined;
    });
    console.log(
      `deliveries ${deliveries}, stored by the service ${stored}, on disk ${JSON.stringify(onDisk)}`,
    );
    expect(deliveries).toBe(2);
    expect(stored).toBe(1);
    expect(onDisk).toEqual({ unread: 1, cached: [body], inHistory: 1 });

    // The chat window shows it once.
    const main = await inWindow(alice.browser, "main");
    await main.$("button*=Bob Brown").click();
    const chat = await inWindow(alice.browser, `chat-${BOB}`);
    await chat.$("main[data-listening=true]").waitForExist();
    const shown = await waitFor("the message in the chat", async () => {
      const lines = await chat.execute(() =>
        [...document.querySelectorAll("[data-line]")].map((line) => line.textContent ?? ""),
      );
      const found = lines.filter((line) => line.includes("sent once, delivered twice"));
      return found.length > 0 ? found : undefined;
    });
    expect(shown).toHaveLength(1);
  });

  it("after the client was killed before its acknowledgement is counted once", async () => {
    const { control } = world.service;
    const home = makeHome("redelivery-killed");
    const first = await startAlice(home);
    await signInWithToken(first, world.service, ALICE);
    await first.browser.$("[data-buddy-row]").waitForExist();

    // The connection is lost right after the message, and the next one is held back: the
    // client keeps the message unacknowledged until it is killed.
    control.delayRoute({ path: "/ws", ms: 60_000 });
    control.cutOffAfter({ userId: ALICE, type: "MSG_RECV" });
    const body = "sent once, the client killed";
    const { msgId } = control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body });
    await waitFor("the message in settings.json", () =>
      countedOnDisk(home, body)?.cached.length === 1 ? true : undefined,
    );
    killPid(first.pid, "SIGKILL");
    await waitFor("the killed client to be gone", () => (isAlive(first.pid) ? undefined : true));
    const beforeRestart = countedOnDisk(home, body);
    control.clearOverrides();

    const second = await startAlice(home);
    await second.browser.$("main[data-view]").waitForExist();
    const view = await waitFor("the signed-in view or the sign-in screen", async () => {
      const found = await second.browser.$("main[data-view]").getAttribute("data-view");
      if (found === "LoginScreen") return found;
      return control.sockets({ userId: ALICE }).length > 0 ? "signed in" : undefined;
    });
    // A kill may come before the web view wrote its local storage: then the token is signed in again.
    if (view === "LoginScreen") await signInWithToken(second, world.service, ALICE);
    await waitForSocket(world.service, ALICE);
    await acknowledged(msgId);

    const deliveries = control.frames({ userId: ALICE, type: "MSG_RECV" }).length;
    const after = await waitFor("the message in the history", () => {
      const counted = countedOnDisk(home, body);
      return counted?.inHistory ? counted : undefined;
    });
    console.log(
      `deliveries ${deliveries}; before the restart ${JSON.stringify(beforeRestart)}, after ${JSON.stringify(after)}`,
    );
    expect(deliveries).toBe(2);
    expect(after).toEqual({ unread: 1, cached: [body], inHistory: 1 });
  });
});
