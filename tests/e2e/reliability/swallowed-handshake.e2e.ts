import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { WAIT_MS, waitFor } from "../harness/wait";
import { waitForSocket } from "./support";

// Something before the service takes the WebSocket upgrade and never answers it. The client
// gives the handshake its time limit (10 s in the test build), says "Not connected to server",
// tries again on the reconnect delays, and is connected once upgrades are answered again.
const ALICE = 1;
const LIMIT_MS = 10_000;

describe("a WebSocket handshake that is never answered", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  const control = () => running.service.control;
  const banner = () =>
    client.browser.execute(() => document.querySelector("[role=alert]")?.textContent ?? "");

  beforeAll(async () => {
    client = await startClient({ display: running.display, home: makeHome("swallowed-alice") });
    await client.browser.$("main[data-view]").waitForExist();
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("counts as a failed connection at the limit, says so, and reconnects on the delays", async () => {
    // The first two attempts are swallowed; later ones are answered.
    control().holdRoute({ path: "/ws", times: 2 });
    control().clearFrames();
    const token = control().issueToken(ALICE);
    await client.browser.execute((value: string) => localStorage.setItem("im_token", value), token);
    await client.browser.url("nuvik://localhost/");

    await waitFor(
      "the banner",
      async () => ((await banner()).includes("Not connected to server") ? true : undefined),
      LIMIT_MS + WAIT_MS,
    );
    await waitForSocket(running.service, ALICE, 3 * LIMIT_MS + WAIT_MS);
    await waitFor("the banner to go", async () => ((await banner()) === "" ? true : undefined));

    const attempts = control().upgrades();
    expect(attempts.map((attempt) => attempt.accepted)).toEqual([false, false, true]);
    const [first, second, third] = attempts.map((attempt) => attempt.atMs);
    // Each swallowed attempt is given up at the limit; then the delays of 500 and 1,000 ms.
    expect((second ?? 0) - (first ?? 0)).toBeGreaterThanOrEqual(LIMIT_MS + 500 - 100);
    expect((third ?? 0) - (second ?? 0)).toBeGreaterThanOrEqual(LIMIT_MS + 1_000 - 100);
    // Still signed in, and online to the service.
    expect(await client.browser.$("main[data-view=LoginScreen]").isExisting()).toBe(false);
    expect(
      control()
        .users()
        .find((user) => user.userId === ALICE)?.online,
    ).toBe(true);
  });
});
