import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import { requestTimeLimitOfBuild } from "./harness/build-settings";
import { type Client, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { productDir } from "./harness/data-folder";
import { OTHER_ORIGIN_PICTURE, type OtherOrigin, startOtherOrigin } from "./harness/other-origin";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, WAIT_MS, waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";

// Service requests under attack: answers that redirect to another origin (followed by downloads
// alone, never with the token), and requests that the service accepts and never answers.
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

async function startNamed(name: string): Promise<Client> {
  const client = await startClient({ display: world.display, home: makeHome(`requests-${name}`) });
  clients.push(client);
  return client;
}

async function start(name: string): Promise<WebdriverIO.Browser> {
  return (await startNamed(name)).browser;
}

const OTHER_SIZE = `${OTHER_ORIGIN_PICTURE.width}x${OTHER_ORIGIN_PICTURE.height}`;

// The decoded sizes of the pictures the selector finds, as "<width>x<height>".
const shownSizes = (browser: WebdriverIO.Browser, selector: string) =>
  browser.execute(
    (css: string) =>
      [...document.querySelectorAll<HTMLImageElement>(css)].map(
        (image) => `${image.naturalWidth}x${image.naturalHeight}`,
      ),
    selector,
  );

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

async function submitRegistration(browser: WebdriverIO.Browser): Promise<void> {
  await browser.$("button=Have an invite?").click();
  await browser.$('input[type="email"]').setValue("newcomer@example.com");
  await browser.$('input[type="password"]').setValue("password");
  await browser.$('input[placeholder="Display name"]').setValue("Newcomer");
  await browser.$('input[placeholder="Invite code"]').setValue("NUVIK-INVITE");
  await browser.$('button[type="submit"]').click();
}

const alertText = async (browser: WebdriverIO.Browser, timeoutMs = WAIT_MS) => {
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
      submit: (browser: WebdriverIO.Browser) => submitSignInForm(browser, "alice@example.com"),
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

  // Storage origins serve a service's files: the bytes are fetched there, the token stays home.
  it("follows every download to another origin without the token, and shows what it got", async () => {
    const avatars = redirect("/users/*", 307);
    const downloads = redirect("/attachments/*", 302, "GET");
    const thumbnails = redirect("/avatars/defaults/*", 303);
    const client = await startNamed("downloads");
    const browser = client.browser;
    await signInWithToken(browser, ALICE);
    await waitFor("the own avatar from the other origin", async () =>
      (await shownSizes(browser, "img[alt=Avatar]")).includes(OTHER_SIZE) ? true : undefined,
    );

    // A picture from Bob: the main window downloads it into the attachment cache.
    const sha256 = createHash("sha256").update(OTHER_ORIGIN_PICTURE.bytes).digest("hex");
    world.service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "a picture from elsewhere",
      attachments: [{ id: "att-elsewhere", mime: "image/png", filename: "p.png", sha256 }],
    });
    const cached = join(productDir(client.home), "attachments", `${sha256}.png`);
    await waitFor("the picture in the attachment cache", () =>
      existsSync(cached) ? true : undefined,
    );
    expect(readFileSync(cached).equals(OTHER_ORIGIN_PICTURE.bytes)).toBe(true);

    // The chat window: Bob's avatar and the picture of the conversation.
    const row = browser.$("button*=Bob Brown");
    await row.waitForClickable();
    await row.click();
    await inWindow(browser, `chat-${BOB}`);
    await waitFor("Bob's avatar and the picture in the chat window", async () => {
      const header = await shownSizes(browser, "header img");
      const shown = await shownSizes(browser, "img[data-attachment-id]");
      return header.includes(OTHER_SIZE) && shown.includes(OTHER_SIZE) ? true : undefined;
    });

    // The main window's avatar picker: every default thumbnail.
    await inWindow(browser, "main");
    await browser.$('button[title="Click to change picture"]').click();
    await waitFor("the six thumbnails from the other origin", async () => {
      const sizes = await shownSizes(browser, "[role=dialog] button img");
      return sizes.length === 6 && sizes.every((size) => size === OTHER_SIZE) ? true : undefined;
    });

    const asked = elsewhere.received();
    console.log(
      `asked of the other origin: ${asked.map((request) => `${request.method} ${request.path}`).join(", ")}`,
    );
    expect(timesUsed(avatars)).toBeGreaterThanOrEqual(2);
    expect(timesUsed(downloads)).toBeGreaterThanOrEqual(2);
    expect(timesUsed(thumbnails)).toBe(6);
    const gets = asked.filter((request) => request.method === "GET");
    expect(gets.length).toBeGreaterThanOrEqual(10);
    // Only GETs and the web view's preflights for them, and never the token.
    expect(asked.filter((request) => !["GET", "OPTIONS"].includes(request.method))).toEqual([]);
    expect(asked.filter((request) => request.authorization !== "")).toEqual([]);
    expect(await storedToken(browser)).not.toBeNull();
  });

  it("sends no request with a body and no JSON request to another origin", async () => {
    const unreadCounts = redirect("/messages/unread-counts", 302);
    const markRead = redirect("/messages/mark-read", 307, "POST");
    const upload = redirect("/attachments", 307, "POST");
    const avatarUpload = redirect("/me/avatar", 307, "PUT");

    const browser = await start("authorised");
    await signInWithToken(browser, ALICE);
    await waitFor("the buddy list", async () =>
      (await mainShows(browser)) === "buddies" ? true : undefined,
    );
    await waitForUse(unreadCounts, "the unread counts");

    // The chat window: the read mark, an upload.
    const row = browser.$("button*=Bob Brown");
    await row.waitForClickable();
    await row.click();
    await inWindow(browser, `chat-${BOB}`);
    await browser.$("main[data-listening=true]").waitForExist();
    await waitForUse(markRead, "the read mark");
    await chooseFile(browser, "input[type=file]", "mine.png");
    await browser.$('[data-testid=image-chip] [title="mine.png"]').waitForExist();
    await browser.$("button=Send").click();
    // The web view's own text for a service it cannot reach.
    expect(await alertText(browser)).toMatch(/^(Load failed|Failed to fetch)$/);
    expect(timesUsed(upload)).toBe(1);

    // The main window's avatar picker: an upload of an own picture.
    await inWindow(browser, "main");
    await browser.$('button[title="Click to change picture"]').click();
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
    await submitSignInForm(browser, "alice@example.com");
    expect(await alertText(browser, requestLimitMs + margin)).toBe(
      "The connection took too long while trying to log in. Try again.",
    );
    console.log(`sign-in never answered: told after ${Date.now() - startedAt} ms`);
    expect(await storedToken(browser)).toBeNull();
  });
});
