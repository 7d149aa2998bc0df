import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { invokeIn } from "../harness/bridge";
import { type FakeBrowser, installFakeBrowser } from "../harness/fake-browser";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { sleep, waitFor } from "../harness/wait";
import { invokeMany, type SignedIn, startSignedIn } from "./taken-over";

// The paces: through the main window five at once and one every 2 s more for each window; the
// host's own, ten at once and one a second more.
const MAIN_BURST = 5;
const MAIN_REFILL_MS = 2_000;
const HOST_BURST = 10;
const HOST_REFILL_MS = 1_000;
// At most that many in `ms` from a full allowance.
const atMost = (burst: number, refillMs: number, ms: number) => burst + Math.ceil(ms / refillMs);

// Scripts in two chat windows ask for 100 links each at once: one through the main window's
// "open:url", one calling the host's command itself. The browser starts a few times for each
// window, and a link clicked a moment later opens again.
const link = (i: number) => `https://example.com/flood/${i}`;

describe("a page that opens links without end", () => {
  const running = sharedServiceAndDisplay();
  let alice: SignedIn;
  let browser: FakeBrowser;
  const opened = () =>
    browser.starts().filter((args) => args.some((arg) => arg.includes("/flood/")));

  beforeAll(async () => {
    alice = await startSignedIn(running, "links-alice", (home) => {
      browser = installFakeBrowser(home);
    });
    await alice.openChatWith("Carol Clark", "chat-3");
    await alice.openChatWith("Bob Brown", "chat-2");
  });

  afterAll(async () => {
    await alice?.stop();
  });

  it("opens a few of 100 links that a window hands the main window", async () => {
    const chat = await alice.to("chat-2");
    const start = Date.now();
    const sent = [
      ...(await invokeMany(
        chat,
        "event.emit",
        (i) => ({ event: "open:url", payload: { url: link(i) } }),
        50,
      )),
      ...(await invokeMany(
        chat,
        "event.emit_to",
        (i) => ({ label: "main", event: "open:url", payload: { url: link(50 + i) } }),
        50,
      )),
    ];
    expect(sent.every((answer) => answer.ok)).toBe(true);
    await waitFor("the first link", () => (opened().length > 0 ? true : undefined));
    await sleep(3_000);
    const starts = opened().length;
    console.log(`${starts} browser starts for 100 links through the main window`);
    expect(starts).toBeLessThanOrEqual(atMost(MAIN_BURST, MAIN_REFILL_MS, Date.now() - start));
  });

  it("opens a few of 100 links that a window asks of the host itself", async () => {
    const before = opened().length;
    const start = Date.now();
    const answers = await invokeMany(
      await alice.to("chat-3"),
      "open_url",
      (i) => ({ url: link(100 + i) }),
      100,
    );
    const took = Date.now() - start;
    const accepted = answers.filter((answer) => answer.ok).length;
    console.log(`${accepted} of 100 links the host took from the window itself`);
    expect(accepted).toBeGreaterThan(0);
    expect(accepted).toBeLessThanOrEqual(atMost(HOST_BURST, HOST_REFILL_MS, took));
    expect(answers.filter((answer) => !answer.ok).map((answer) => answer.reason)).toContain(
      "open_url: too many links at once",
    );
    await waitFor("the browser starts", () =>
      opened().length - before === accepted ? true : undefined,
    );
    await sleep(1_000);
    expect(opened().length - before).toBe(accepted);
  });

  it("opens the link a person clicks a moment later", async () => {
    await sleep(3_000);
    for (const label of ["chat-2", "chat-3"]) {
      const url = `https://example.com/later/${label}`;
      const chat = await alice.to(label);
      await invokeIn(chat, "event.emit_to", { label: "main", event: "open:url", payload: { url } });
      await waitFor(`the link from ${label}`, () =>
        browser.starts().some((args) => args.includes(url)) ? true : undefined,
      );
    }
  });
});
