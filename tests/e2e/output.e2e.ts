import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { waitFor } from "./harness/wait";
import { connectPeer, type Peer } from "./reliability/peer";
import { signInWithToken } from "./reliability/support";

// What the program writes to its output while a user signs in, a buddy comes online, a message
// arrives and the user opens the chat: only lines a reader can use.
const ALICE = 1;
const BOB = 2;

describe("the program's output", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let bob: Peer;

  beforeAll(async () => {
    client = await startClient({ display: running.display, home: makeHome("output") });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, running.service, ALICE);
    await client.browser.$("button*=Bob Brown").waitForExist();
    bob = await connectPeer(running.service, BOB);
    running.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" });
    await client.browser.$("button*=Bob Brown").click();
    await waitFor("the message logged as acknowledged", () =>
      client.output().includes("Sent ACK for message") ? true : undefined,
    );
  });

  afterAll(async () => {
    await bob?.close();
    await client?.stop();
  });

  it("logs values readably, and nothing of the media framework", () => {
    const lines = client.output().split("\n");
    expect(lines.some((line) => line.includes("Full presence state: Map("))).toBe(true);
    expect(lines.filter((line) => line.includes("[object "))).toEqual([]);
    expect(lines.filter((line) => /gstreamer|gst_/i.test(line))).toEqual([]);
  });
});
