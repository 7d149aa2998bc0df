import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import { handlesByLabel } from "./harness/bridge";
import { requestTimeLimitOfBuild } from "./harness/build-settings";
import { type Client, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { type OtherOrigin, startOtherOrigin } from "./harness/other-origin";
import { sleep, waitFor } from "./harness/wait";

// Service requests under attack: answers that redirect to another origin, and requests that the
// service accepts and never answers.
const ALICE = 1;
const BOB = 2;
const PICTURE = encodePng(3, 2, new Uint8Array(3 * 2 * 4).fill(120)).toString("base64");
const requestLimitMs = requestTimeLimitOfBuild();

const world = sharedServiceAndDisplay();
let elsewhere: OtherOrigin;
const clients: Client[] = [];

beforeAll(async () => {
  elsewhere = await startOtherOrigin();
});

afterEach(async () => {
  for (const client of clients.splice(0)) await client.stop();
  world.service.control.reset();
  elsewhere.forget();
});

afterAll(async () => {
  await elsewhere?.stop();
});

async function start(name: string): Promise<WebdriverIO.Browser> {
  const client = await startClient({ display: world.display, home: makeHome(`requests-${name}`) });
  clients.push(client);
  return client.browser;
}

async function inWindow(browser: WebdriverIO.Browser, label: string): Promise<void> {
  const handle = await waitFor(`the window ${label}`, async () =>
    (await handlesByLabel(browser)).get(label),
  );
  await browser.switchToWindow(handle);
}

// What the main window shows: the sign-in screen, the loading line or the buddy list.
const mainShows = (browser: WebdriverIO.Browser) =>
  browser.execute(() => {
    const view = document.querySelector("main")?.dataset.view;
    if (view === "LoginScreen") return "sign-in";
    if (document.querySelector("[data-buddy-row]")) return "buddies";
    const texts = [...document.querySelectorAll("main div")].map((div) => div.textContent);
    return texts.includes("Loading…") ? "loading" : "other";
  });

async function signInWithToken(browser: WebdriverIO.Browser, userId: number): Promise<void> {
  await browser.$("main[data-view=LoginScreen]").waitForExist();
  const token = world.service.control.issueToken(userId);
  await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await browser.url("nuvik://localhost/");
}

async function submitLogin(browser: WebdriverIO.Browser): Promise<void> {
  await browser.$('input[type="email"]').setValue("alice@example.com");
  await browser.$('input[type="password"]').setValue("password");
  await browser.$('button[type="submit"]').click();
}

async function submitRegistration(browser: WebdriverIO.Browser): Promise<void> {
  await browser.$("button=Have an invite?").click();
  await browser.$('input[type="email"]').setValue("newcomer@example.com");
  await browser.$('input[type="password"]').setValue("password");
  await browser.$('input[placeholder="Display name"]').setValue("Newcomer");
  await browser.$('input[placeholder="Invite code"]').setValue("NUVIK-INVITE");
  await browser.$('button[type="submit"]').click();
}

const alertText = async (browser: WebdriverIO.Browser, timeoutMs = 15_000) => {
  const alert = browser.$('[role="alert"]');
  await alert.waitForExist({ timeout: timeoutMs });
  return alert.getText();
};

const storedToken = (browser: WebdriverIO.Browser) =>
  browser.execute(() => localStorage.getItem("im_token"));

// Hands a picture to a file input of the page, as the file chooser would.
async function chooseFile(browser: WebdriverIO.Browser, selector: string, name: string) {
  await browser.execute(
    (base64: string, css: string, fileName: string) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const chosen = new DataTransfer();
      chosen.items.add(new File([bytes], fileName, { type: "image/png" }));
      const input = document.querySelector<HTMLInputElement>(css);
      if (!input) throw new Error(`no file input ${css}`);
      input.files = chosen.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    },
    PICTURE,
    selector,
    name,
  );
}

describe("answers that redirect to another origin", () => {
  // How often each redirecting rule may apply; what it has used up shows the route was asked.
  const TIMES = 1_000;
  const redirect = (path: string, status: number, method?: string) =>
    world.service.control.forceResponse({
      path,
      status,
      headers: { Location: `${elsewhere.url}${path.replace("*", "moved")}` },
      times: TIMES,
      ...(method ? { method } : {}),
    });
  const timesUsed = (id: number) => {
    const rule = world.service.control.overrides().find((found) => found.id === id);
    return TIMES - (rule?.remaining ?? TIMES);
  };
  const waitForUse = (id: number, what: string, count = 1) =>
    waitFor(`${what} asked ${count} time(s)`, () => (timesUsed(id) >= count ? true : undefined));

  it.each([
    {
      what: "the sign-in with the password",
      path: "/auth/login",
      status: 307,
      submit: submitLogin,
      shown: "Can’t connect to the server to log in. Check your network and try again.",
    },
    {
      what: "the account creation with the password",
      path: "/auth/register",
      status: 308,
      submit: submitRegistration,
      shown: "Can’t connect to the server to create an account. Check your network and try again.",
    },
  ])("sends $what to no other origin", async ({ path, status, submit, shown }) => {
    const browser = await start(path.slice(1).replace("/", "-"));
    await browser.$("main[data-view=LoginScreen]").waitForExist();
    const rule = redirect(path, status, "POST");
    await submit(browser);
    expect(await alertText(browser)).toBe(shown);
    expect(timesUsed(rule)).toBe(1);
    expect(await storedToken(browser)).toBeNull();
    expect(await mainShows(browser)).toBe("sign-in");
    expect(elsewhere.received()).toEqual([]);
  });

  it("sends no authorised request to another origin, whichever part of the client makes it", async () => {
    const avatars = redirect("/users/*", 307);
    const unreadCounts = redirect("/messages/unread-counts", 302);
    const markRead = redirect("/messages/mark-read", 307, "POST");
    const downloads = redirect("/attachments/*", 307, "GET");
    const upload = redirect("/attachments", 307, "POST");
    const thumbnails = redirect("/avatars/defaults/*", 302);
    const avatarUpload = redirect("/me/avatar", 307, "PUT");

    const browser = await start("authorised");
    await signInWithToken(browser, ALICE);
    await waitFor("the buddy list", async () =>
      (await mainShows(browser)) === "buddies" ? true : undefined,
    );
    await waitForUse(avatars, "the own avatar");
    await waitForUse(unreadCounts, "the unread counts");

    // A picture from Bob: the main window downloads it into the attachment cache.
    world.service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "a picture from elsewhere",
      attachments: [
        { id: "att-elsewhere", mime: "image/png", filename: "p.png", sha256: "ab".repeat(32) },
      ],
    });
    await waitForUse(downloads, "the attachment cache's download");

    // The chat window: Bob's avatar, the picture of the conversation, the read mark, an upload.
    const row = browser.$("button*=Bob Brown");
    await row.waitForClickable();
    await row.click();
    await inWindow(browser, `chat-${BOB}`);
    await browser.$("main[data-listening=true]").waitForExist();
    await waitForUse(avatars, "Bob's avatar", 2);
    await waitForUse(downloads, "the chat window's picture", 2);
    await waitForUse(markRead, "the read mark");
    await chooseFile(browser, "input[type=file]", "mine.png");
    await browser.$('[data-testid=image-chip] [title="mine.png"]').waitForExist();
    await browser.$("button=Send").click();
    // The web view's own text for a service it cannot reach.
    expect(await alertText(browser)).toMatch(/^(Load failed|Failed to fetch)$/);
    expect(timesUsed(upload)).toBe(1);

    // The main window's avatar picker: the thumbnails, then an upload of an own picture.
    await inWindow(browser, "main");
    await browser.$('button[title="Click to change picture"]').click();
    await waitForUse(thumbnails, "every default thumbnail", 6);
    await chooseFile(browser, "input[data-avatar-file]", "me.png");
    expect(await alertText(browser)).toBe(
      "Can’t connect to the server to upload avatar. Check your network and try again.",
    );
    expect(timesUsed(avatarUpload)).toBe(1);

    await sleep(1_000);
    const asked = world.service.control
      .overrides()
      .map((rule) => `${rule.method ?? "*"} ${rule.path} ×${TIMES - (rule.remaining ?? TIMES)}`);
    console.log(`redirected requests: ${asked.join(", ")}`);
    expect(elsewhere.received()).toEqual([]);
    expect(await storedToken(browser)).not.toBeNull();
  });
});

describe("requests that the service accepts and never answers", () => {
  // Held well past the limit: only the client's own limit ends the wait.
  const holdMs = Math.max(3 * requestLimitMs, 30_000);
  const margin = 15_000;

  // A profile that timed out stays unknown; buddies that timed out are asked for again (the
  // service holds only the first request) and the user stays signed in.
  it.each([
    { path: "/me", after: "buddies", own: "…" },
    { path: "/buddies", after: "buddies", own: "Alice Adams" },
  ])("ends a start-up that waits on $path at the time limit", async ({ path, after, own }) => {
    const browser = await start(`hold${path.replace("/", "-")}`);
    world.service.control.delayRoute({ path, method: "GET", ms: holdMs, times: 1 });
    const startedAt = Date.now();
    await signInWithToken(browser, ALICE);
    await sleep(requestLimitMs / 2);
    expect(await mainShows(browser)).toBe("loading");
    await waitFor(
      `the main window after ${path} timed out`,
      async () => ((await mainShows(browser)) === after ? true : undefined),
      requestLimitMs + margin,
    );
    const tookMs = Date.now() - startedAt;
    console.log(
      `start-up waiting on ${path}: ${after} after ${tookMs} ms (limit ${requestLimitMs} ms)`,
    );
    expect(tookMs).toBeGreaterThanOrEqual(requestLimitMs);
    const shownName = await browser.execute(
      () => document.querySelector("[data-me-name]")?.textContent ?? null,
    );
    expect(shownName).toBe(own);
    expect(await storedToken(browser)).not.toBeNull();
  });

  it("tells the user that the sign-in took too long", async () => {
    const browser = await start("hold-login");
    await browser.$("main[data-view=LoginScreen]").waitForExist();
    world.service.control.delayRoute({ path: "/auth/login", method: "POST", ms: holdMs, times: 1 });
    const startedAt = Date.now();
    await submitLogin(browser);
    expect(await alertText(browser, requestLimitMs + margin)).toBe(
      "The connection took too long while trying to log in. Try again.",
    );
    console.log(`sign-in never answered: told after ${Date.now() - startedAt} ms`);
    expect(await storedToken(browser)).toBeNull();
  });
});
