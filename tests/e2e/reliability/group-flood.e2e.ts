import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { treePssKiB } from "../harness/memory";
import { sleep, waitFor } from "../harness/wait";
import { X11 } from "../harness/x11";
import { connectPeer, type Peer } from "./peer";
import { signInWithToken } from "./support";

// A hostile buddy floods the user with group chats, and a hostile service reports sessions the
// client never joined: the client joins the invitations as they come, but opens at most ten
// group windows a minute by itself, and none for a session that is not its own.
const ALICE = 1;
const BOB = 2;
const INVITATIONS = 150;

describe("a flood of group invitations", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let bob: Peer;
  const x11 = () => new X11(running.display.name);
  const service = () => running.service;
  const groupWindows = async () =>
    (
      await x11()
        .command("xdotool", [
          "search",
          "--onlyvisible",
          "--pid",
          String(client.pid),
          "--all",
          "--name",
          "^Group \u2013",
        ])
        .catch(() => "")
    )
      .split("\n")
      .filter(Boolean);

  beforeAll(async () => {
    client = await startClient({ display: running.display, home: makeHome("flooded-alice") });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, service(), ALICE);
    await client.browser.$("button*=Bob Brown").waitForExist();
    bob = await connectPeer(service(), BOB);
  });

  afterAll(async () => {
    await bob?.close();
    await client?.stop();
  });

  it("opens no window for a session the client never joined or created", async () => {
    for (let i = 0; i < 20; i += 1) {
      for (const type of ["GROUP_SESSION_JOINED", "GROUP_SESSION_CREATED"]) {
        service().control.sendRaw({
          userId: ALICE,
          text: JSON.stringify({ type, data: { sessionId: `ghost${i}`, memberNames: ["Ghost"] } }),
        });
      }
    }
    await sleep(2_000);
    expect(await groupWindows()).toEqual([]);
  });

  it(`opens ten windows for ${INVITATIONS} invitations in a minute, and joins them all`, async () => {
    const pssBefore = treePssKiB(client.pid);
    for (let i = 0; i < INVITATIONS; i += 1) {
      bob.send("CREATE_GROUP_SESSION", { inviteUserIds: [ALICE] });
    }
    await waitFor("alice to join every group", () =>
      service().control.groups().length === INVITATIONS &&
      service()
        .control.groups()
        .every((group) => group.members.includes(ALICE))
        ? true
        : undefined,
    );
    await sleep(3_000);
    const windows = await groupWindows();
    const pssAfter = treePssKiB(client.pid);
    console.log(
      `${windows.length} group windows; PSS ${Math.round(pssBefore / 1024)} -> ${Math.round(pssAfter / 1024)} MiB`,
    );
    expect(windows).toHaveLength(10);
    // The main window still answers.
    expect(await client.browser.execute(() => document.readyState)).toBe("complete");
  });
});
