import { readFileSync } from "node:fs";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import { handlesByLabel } from "./harness/bridge";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { settingsPath } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { stopAll } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, WAIT_MS, waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";

// The profile header, the own avatar and the re-authentication, in the real program.
const ALICE = 1;
const BOB = 2;

const PICTURE = encodePng(4, 3, new Uint8Array(4 * 3 * 4).fill(90)).toString("base64");
const PICTURE_URL = `data:image/png;base64,${PICTURE}`;

function cachedAvatar(home: ClientHome): string | undefined {
  try {
    const settings = JSON.parse(readFileSync(settingsPath(home), "utf8")) as {
      profile?: { cachedAvatarDataUrl?: string };
    };
    return settings.profile?.cachedAvatarDataUrl;
  } catch {
    return undefined;
  }
}

let service: StandIn;
let display: Display;
const clients: Client[] = [];

async function start(home: ClientHome): Promise<Client> {
  const client = await startClient({ display, home });
  clients.push(client);
  return client;
}

async function stop(client: Client): Promise<void> {
  clients.splice(clients.indexOf(client), 1);
  await client.stop();
}

const rowTexts = (browser: WebdriverIO.Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-buddy-row] strong")].map((row) => row.textContent ?? ""),
  );

const waitForRow = (browser: WebdriverIO.Browser, name: string) =>
  waitFor(`a row of ${name}`, async () =>
    (await rowTexts(browser)).some((row) => row.includes(name)) ? true : undefined,
  );

const connected = (userId: number, count = 1) =>
  waitFor(`${count} socket(s) of user ${userId}`, () =>
    service.control.sockets({ userId }).filter((socket) => socket.userId === userId).length ===
    count
      ? true
      : undefined,
  );

async function signedIn(email: string, userId: number, home = makeHome(`profile-${userId}`)) {
  const client = await start(home);
  await submitSignInForm(client.browser, email);
  await waitForRow(client.browser, userId === ALICE ? "Bob Brown" : "Alice Adams");
  await connected(userId);
  return client;
}

// A click on the buddy's row opens the chat window.
async function openChat(browser: WebdriverIO.Browser, name: string, label: string) {
  await inWindow(browser, "main");
  const row = browser.$(`button*=${name}`);
  await row.waitForClickable();
  await row.click();
  await inWindow(browser, label);
  await browser.$("main[data-listening=true]").waitForExist();
}

const composerPlaceholder = (browser: WebdriverIO.Browser) =>
  browser.execute(() => document.querySelector("textarea")?.getAttribute("placeholder") ?? "");

beforeAll(async () => {
  service = await startStandIn({ waitForPortMs: 600_000 });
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

describe("the profile header of the real program", () => {
  it("changes the display name, and the other client's buddy list shows it", async () => {
    const bob = await signedIn("bob@example.com", BOB);
    const alice = await signedIn("alice@example.com", ALICE);
    const { browser } = alice;
    const afterSeq = service.control.lastFrameSeq();

    await browser.$('button[title="Settings"]').click();
    const nameField = browser.$('//label[span[text()="Display Name"]]//input');
    await nameField.waitForExist();
    expect(await nameField.getValue()).toBe("Alice Adams");
    await nameField.setValue("  Alice Ames ");
    await browser.$("button=Done").click();

    await waitFor("the new name at the service", () =>
      service.control.userByEmail("alice@example.com")?.displayName === "Alice Ames"
        ? true
        : undefined,
    );
    await waitFor("the new name in alice's header", async () =>
      (await browser.execute(() => document.querySelector("[data-me-name]")?.textContent)) ===
      "Alice Ames"
        ? true
        : undefined,
    );
    // The change is reported over the realtime connection.
    await service.control.waitForFrame({
      userId: ALICE,
      type: "PRESENCE_REPORT",
      dir: "fromClient",
      afterSeq,
      timeoutMs: WAIT_MS,
    });
    // Names come with the buddy list: bob's next load of it shows the new one.
    await bob.browser.refresh();
    await waitForRow(bob.browser, "Alice Ames");
    expect((await rowTexts(bob.browser)).some((row) => row.includes("Alice Adams"))).toBe(false);
  });

  it('shows a profile without a display name with the letter "U", not as still loading', async () => {
    const nameless = service.control.addUser({
      email: "nameless@example.com",
      password: "password",
      displayName: "",
    });
    const { browser } = await start(makeHome("profile-nameless"));
    await submitSignInForm(browser, "nameless@example.com");
    await connected(nameless.userId);
    const header = () =>
      browser.execute(() => ({
        name: document.querySelector("[data-me-name]")?.textContent,
        letter: document.querySelector('[title="Click to change picture"]')?.textContent,
      }));
    await waitFor("the loaded profile in the header", async () =>
      (await browser.$("main[data-view=MainWindow]").isExisting()) &&
      (await browser.execute(() => document.body.textContent?.includes("Loading…"))) === false
        ? true
        : undefined,
    );
    expect(await header()).toEqual({ name: "", letter: "U" });
  });

  it("switches to Danish, and an open chat window follows", async () => {
    const { browser } = await signedIn("alice@example.com", ALICE);
    await openChat(browser, "Bob Brown", `chat-${BOB}`);
    expect(await composerPlaceholder(browser)).toBe("Type a message…");

    await inWindow(browser, "main");
    await browser.$('button[title="Settings"]').click();
    await browser.$('img[alt="DK"]').click();
    await browser.$("span=Visningsnavn").waitForExist();
    await browser
      .$("button=Færdig")
      .click()
      .catch(() => undefined);

    await inWindow(browser, `chat-${BOB}`);
    await waitFor("the chat window in Danish", async () =>
      (await composerPlaceholder(browser)) === "Skriv en besked…" ? true : undefined,
    );
  });

  it("shows an uploaded avatar on the sign-in screen of the next start", async () => {
    const home = makeHome("profile-avatar");
    const alice = await signedIn("alice@example.com", ALICE, home);
    const { browser } = alice;

    await browser.$('button[title="Click to change picture"]').click();
    await browser.$("p=Pick a default avatar or upload your own.").waitForExist();
    await browser.execute((base64: string) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], "me.png", { type: "image/png" }));
      const input = document.querySelector<HTMLInputElement>("input[data-avatar-file]");
      if (!input) throw new Error("no file chooser");
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }, PICTURE);

    await waitFor("the uploaded picture in the tile", async () =>
      (await browser.$('button[title="Click to change picture"] img').getAttribute("src")) ===
      PICTURE_URL
        ? true
        : undefined,
    );
    expect(await browser.$("p=Pick a default avatar or upload your own.").isExisting()).toBe(false);
    await waitFor("the cached picture in the settings file", () =>
      cachedAvatar(home) === PICTURE_URL ? true : undefined,
    );
    const stored = service.control.userByEmail("alice@example.com");
    expect(stored?.avatarVersion).toBeGreaterThan(1);

    await browser.$('button[aria-label="Logout"]').click();
    await browser.$("main[data-view=LoginScreen]").waitForExist();
    // The web view writes local storage to disk a little later: the removed token must be gone
    // there too, or the next start is signed in.
    await sleep(3_000);
    await stop(alice);

    const next = await start(home);
    await next.browser.$("main[data-view=LoginScreen]").waitForExist();
    await waitFor("the cached picture on the sign-in screen", async () =>
      (await next.browser
        .$('img[alt="Avatar"]')
        .getAttribute("src")
        .catch(() => null)) === PICTURE_URL
        ? true
        : undefined,
    );
  });

  it("asks for a new sign-in on a 401, and carries on without closing the chat window", async () => {
    const { browser } = await signedIn("alice@example.com", ALICE);
    await openChat(browser, "Bob Brown", `chat-${BOB}`);
    await inWindow(browser, "main");

    service.control.forceResponse({
      path: "/buddies/request",
      status: 401,
      body: "bad token",
      times: 1,
    });
    await browser.$('button[aria-label="Add buddy"]').click();
    await browser.$('input[placeholder="483 921 774"]').setValue("456 789 123");
    await browser.$("button=Send request").click();

    const dialog = browser.$("[data-view=ReauthDialog]");
    await dialog.waitForExist();
    expect(await dialog.$("div=Reason: http 401 /buddies/request").isExisting()).toBe(true);
    expect(await dialog.$('input[type="email"]').getValue()).toBe("alice@example.com");
    await connected(ALICE, 0);

    await dialog.$('input[type="password"]').setValue("password");
    await dialog.$("button=Log in").click();
    await dialog.waitForExist({ reverse: true });
    await waitForRow(browser, "Bob Brown");
    await waitForRow(browser, "Carol Clark");
    await connected(ALICE);
    expect((await handlesByLabel(browser)).has(`chat-${BOB}`)).toBe(true);
  });
});
