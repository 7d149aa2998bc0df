import { afterEach, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { waitFor } from "../harness/wait";
import { runOutage } from "./outage";
import { signInWithToken, waitForSocket } from "./support";

// The longest reconnect delay is 10 s: a client is back at most that long after the service,
// with room for a busy machine.
const BACK_WITHIN_MS = 15_000;

describe("the service away for a while", () => {
  const world = sharedServiceAndDisplay();
  const clients: Client[] = [];

  afterEach(async () => {
    for (const client of clients.splice(0)) await client.stop();
    if (!world.service.control.isListening()) await world.service.control.startListening();
    world.service.control.reset();
  });

  it.each([2_000, 30_000])(
    "for %i ms leaves three clients signed in, connected and receiving",
    async (outageMs) => {
      const figures = await runOutage({
        display: world.display,
        service: world.service,
        outageMs,
        log: console.log,
      });
      console.log(JSON.stringify(figures));
      for (const client of figures.clients) {
        expect(client, `user ${client.userId}`).toMatchObject({
          signedOut: false,
          view: "MainWindow",
          hasToken: true,
          bannerAfter: [],
          messageAcknowledged: true,
          noticeShown: true,
        });
        expect(client.reconnectMs).toBeLessThan(BACK_WITHIN_MS);
        // Long enough for the checks to find the service away: the window says so.
        if (outageMs >= 10_000)
          expect(client.bannersDuringOutage).toEqual(["Not connected to server"]);
      }
    },
  );

  it("answering /buddies once with 503 at start-up leaves the client signed in, connected and receiving", async () => {
    const { control } = world.service;
    const rule = control.forceResponse({
      path: "/buddies",
      status: 503,
      body: "restarting",
      times: 1,
    });
    const client = await startClient({ display: world.display, home: makeHome("outage-503") });
    clients.push(client);
    await signInWithToken(client, world.service, 1);
    await client.browser.$("[data-buddy-row]").waitForExist();
    await waitForSocket(world.service, 1);

    // The 503 was given.
    expect(control.overrides().find((r) => r.id === rule)?.remaining ?? 0).toBe(0);
    const view = await client.browser.execute(
      () => document.querySelector("main[data-view]")?.getAttribute("data-view") ?? null,
    );
    expect(view).toBe("MainWindow");
    const { msgId } = control.sendMessage({ fromUserId: 2, toUserId: 1, body: "after a 503" });
    const notice = await waitFor("the notice", async () => {
      const text = await client.browser.execute(
        () => document.querySelector('[role="status"]')?.textContent ?? "",
      );
      return text.startsWith("New message from") ? text : undefined;
    });
    expect(notice).toBe("New message from Bob Brown");
    await waitFor("the acknowledgement", () =>
      control.acks({ userId: 1 }).some((ack) => ack.msgId === msgId) ? true : undefined,
    );
  });
});
