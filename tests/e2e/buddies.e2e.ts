import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { settingsPath } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { killPid, stopAll } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, waitFor } from "./harness/wait";

const ALICE = 1;
const BOB = 2;

// The buddy rows as shown, once the list is there.
const rowTexts = (browser: WebdriverIO.Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-buddy-row] strong")].map((row) => row.textContent),
  );

// On a time-out it says what the page showed instead.
async function listShown(browser: WebdriverIO.Browser): Promise<void> {
  try {
    await waitFor("the buddy list", async () =>
      (await browser.execute(() =>
        document.querySelector("[data-view=MainWindow] h3")?.textContent?.startsWith("Buddy list"),
      ))
        ? true
        : undefined,
    );
  } catch (error) {
    const shown = await browser
      .execute(() => `${location.href}: ${document.body.innerText.slice(0, 300)}`)
      .catch((failure: unknown) => `nothing readable (${String(failure)})`);
    throw new Error(`${String(error)}; the page showed ${shown}`, { cause: error });
  }
}

const waitForRows = (browser: WebdriverIO.Browser, expected: string[]) =>
  waitFor(`the rows ${expected.join(", ")}`, async () => {
    const rows = await rowTexts(browser);
    return JSON.stringify(rows) === JSON.stringify(expected) ? rows : undefined;
  });

const parsesAsJson = (path: string): boolean => {
  try {
    JSON.parse(readFileSync(path, "utf8"));
    return true;
  } catch {
    return false;
  }
};

describe("the buddy list of the real program", () => {
  let display: Display;
  let service: StandIn;
  const clients: Client[] = [];

  const start = async (home: ClientHome) => {
    const client = await startClient({ display, home });
    clients.push(client);
    return client;
  };

  beforeAll(async () => {
    service = await startStandIn();
    display = await startDisplay();
  });

  afterEach(async () => {
    for (const client of clients.splice(0)) await client.stop();
    service.control.reset();
  });

  afterAll(async () => {
    await display?.stop();
    await service?.stop();
    await stopAll();
  });

  it("shows alice's buddies with their presence in order, and the search narrows them", async () => {
    const { browser } = await start(makeHome("buddies-alice"));
    await submitSignInForm(browser, "alice@example.com");
    await listShown(browser);
    await waitForRows(browser, [
      "🟢 Bob Brown  (Online) ♪ Blue in Green",
      "🟡 Carol Clark 🌐 (Away) Back at two",
    ]);
    expect(await browser.execute(() => document.querySelector("[data-me-name]")?.textContent)).toBe(
      "Alice Adams",
    );

    await browser.$('input[type="search"]').setValue("back at");
    await waitForRows(browser, ["🟡 Carol Clark 🌐 (Away) Back at two"]);
    expect(await browser.$("[data-view=MainWindow] h3").getText()).toBe("Buddy list (1/2)");
    await browser.$('input[type="search"]').setValue("nobody");
    await browser.$("div*=No matches.").waitForExist();
  });

  it("sends a request by IM ID that the other user accepts, and both then list each other", async () => {
    const alice = await start(makeHome("buddies-alice"));
    await submitSignInForm(alice.browser, "alice@example.com");
    await listShown(alice.browser);

    await alice.browser.$('button[aria-label="Add buddy"]').click();
    const field = alice.browser.$('input[placeholder="483 921 774"]');
    await field.setValue("456 789 123");
    await alice.browser.$("button=Send request").click();
    await field.waitForExist({ reverse: true });
    expect(await alice.browser.$('[role="alert"]').isExisting()).toBe(false);

    const dave = await start(makeHome("buddies-dave"));
    await submitSignInForm(dave.browser, "dave@example.com");
    await listShown(dave.browser);
    await dave.browser.$("div*=No buddies yet.").waitForExist();
    const pendingButton = dave.browser.$('button[aria-label="Pending requests"]');
    await waitFor("the pending count", async () =>
      (await pendingButton.getAttribute("title")) === "Pending requests (1)" ? true : undefined,
    );
    await pendingButton.click();
    await dave.browser.$("div=Alice Adams").waitForExist();
    await dave.browser.$("button=Accept").click();
    await dave.browser.$("div=No pending requests.").waitForExist();
    // Alice is connected, so she shows online at once.
    await waitForRows(dave.browser, ["🟢 Alice Adams  (Online) 123 456 789"]);

    // The service's BUDDY_ADDED makes alice's list load again by itself.
    await waitFor("Dave in alice's list", async () =>
      (await rowTexts(alice.browser)).some((row) => row?.includes("Dave Davis")) ? true : undefined,
    );
    expect(service.control.userByEmail("alice@example.com")?.buddies).toContain(4);
  });

  it("leaves settings.json whole when the client is killed right after it writes it", async () => {
    const home = makeHome("buddies-kill");
    let client = await start(home);
    await submitSignInForm(client.browser, "alice@example.com");
    await listShown(client.browser);

    for (const delayMs of [0, 15, 40, 120]) {
      // New unread messages make the start-up write the counts to the settings file.
      const acked = service.control.acks({ userId: ALICE }).length;
      service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: `hi ${delayMs}` });
      // Once acknowledged, the service counts it: the start-up after the refresh writes it.
      await waitFor("alice's client to acknowledge it", () =>
        service.control.acks({ userId: ALICE }).length > acked ? true : undefined,
      );
      await client.browser.refresh();
      await listShown(client.browser);
      await sleep(delayMs);
      killPid(client.pid);
      await waitFor("the killed client to go", () =>
        client.exitCode() === undefined ? undefined : true,
      ).catch(() => undefined);
      await client.stop();
      clients.splice(clients.indexOf(client), 1);
      expect(existsSync(settingsPath(home))).toBe(true);
      expect(parsesAsJson(settingsPath(home))).toBe(true);
      client = await start(home);
      await listShown(client.browser);
    }
    const unread = await waitFor("the unread counts in the file", () => {
      const settings = JSON.parse(readFileSync(settingsPath(home), "utf8")) as {
        profile: { unreadCounts: Record<string, number> };
      };
      return settings.profile.unreadCounts[String(BOB)] === 4 ? true : undefined;
    });
    expect(unread).toBe(true);
  });

  it("keeps the text of a settings file that is not JSON beside it when it replaces it", async () => {
    const home = makeHome("buddies-unreadable");
    let client = await start(home);
    await submitSignInForm(client.browser, "alice@example.com");
    await listShown(client.browser);
    await client.stop();
    clients.splice(clients.indexOf(client), 1);

    const broken = '{"presence": {"awayMessage": "Out"}, "profile": ';
    writeFileSync(settingsPath(home), broken);
    service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" });
    client = await start(home);
    await listShown(client.browser);
    await waitFor("the unread mark", async () =>
      (await client.browser.$('[title="Unread message"]').isExisting()) ? true : undefined,
    );
    await sleep(1_000);
    const folder = dirname(settingsPath(home));
    const aside = readdirSync(folder).filter((name) =>
      name.startsWith("settings.json.unreadable-"),
    );
    expect(aside).toHaveLength(1);
    expect(readFileSync(join(folder, aside[0] ?? ""), "utf8")).toBe(broken);
    // The replaced file is whole and holds this start's state.
    expect(JSON.parse(readFileSync(settingsPath(home), "utf8")).profile.unreadCounts).toEqual({
      [String(BOB)]: 1,
    });
  });
});
