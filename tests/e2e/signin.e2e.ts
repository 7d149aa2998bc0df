import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { DEFAULT_SETTINGS } from "../../ui/foundation/settings";
import { handlesByLabel, invokeIn } from "./harness/bridge";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { settingsPath } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { clientBinary, runsDir } from "./harness/paths";
import { stopAll } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { submitSignInForm } from "./harness/sign-in-form";
import { waitFor } from "./harness/wait";

// The root view the page shows: "LoginScreen", the main window's, or none.
const shownView = (browser: WebdriverIO.Browser) =>
  browser.execute(() => document.querySelector("main")?.dataset.view ?? null);

const waitForView = (browser: WebdriverIO.Browser, expected: (view: string | null) => boolean) =>
  waitFor("the page's view", async () => {
    const view = await shownView(browser);
    return expected(view) ? view : undefined;
  });

const storedItem = (browser: WebdriverIO.Browser, key: string) =>
  browser.execute((name: string) => localStorage.getItem(name), key);

async function alertText(browser: WebdriverIO.Browser): Promise<string> {
  const alert = browser.$('[role="alert"]');
  await alert.waitForExist();
  return alert.getText();
}

// The environment of a Danish desktop. WebKit takes the page's language from the process locale,
// so the locale must exist: when the system has not generated da_DK.UTF-8, one is compiled into
// the runs folder for the client alone.
function danishEnvironment(): Record<string, string> {
  const env = { LANG: "da_DK.UTF-8", LANGUAGE: "da" };
  const installed = execFileSync("locale", ["-a"], { encoding: "utf8" });
  if (/^da_DK\.utf-?8$/im.test(installed)) return env;
  const locales = join(runsDir, "locales");
  if (!existsSync(join(locales, "da_DK.UTF-8"))) {
    mkdirSync(locales, { recursive: true });
    execFileSync("localedef", ["-i", "da_DK", "-f", "UTF-8", join(locales, "da_DK.UTF-8")]);
  }
  return { ...env, LOCPATH: locales };
}

describe("signing in to the real program", () => {
  let display: Display;
  let service: StandIn;
  const clients: Client[] = [];

  const start = async (home: ClientHome, env?: Record<string, string>) => {
    const client = await startClient({ display, home, ...(env ? { env } : {}) });
    clients.push(client);
    return client;
  };
  const stop = async (client: Client) => {
    clients.splice(clients.indexOf(client), 1);
    await client.stop();
  };

  beforeAll(async () => {
    service = await startStandIn();
    display = await startDisplay();
  });

  afterEach(async () => {
    for (const client of clients.splice(0)) await client.stop();
  });

  afterAll(async () => {
    await display?.stop();
    await service?.stop();
    await stopAll();
  });

  it("writes the default settings file when the sign-in screen first loads it", async () => {
    const home = makeHome("signin-fresh");
    expect(existsSync(settingsPath(home))).toBe(false);
    const { browser } = await start(home);
    await waitForView(browser, (view) => view === "LoginScreen");
    const text = await waitFor("the settings file", () =>
      existsSync(settingsPath(home)) ? readFileSync(settingsPath(home), "utf8") : undefined,
    );
    expect(text).toBe(JSON.stringify(DEFAULT_SETTINGS, null, 2));
    expect(await browser.$("h1").getText()).toBe("Log in");
  });

  it("signs in through the form, shares the token with a second window and keeps it", async () => {
    const home = makeHome("signin-alice");
    const client = await start(home);
    const { browser } = client;
    await waitForView(browser, (view) => view === "LoginScreen");
    await submitSignInForm(browser, "alice@example.com", "password");
    const signedIn = await waitForView(browser, (view) => view !== null && view !== "LoginScreen");
    const token = await storedItem(browser, "im_token");
    expect(token?.split(".")).toHaveLength(3);
    expect(await storedItem(browser, "im_last_email")).toBe("alice@example.com");
    const settings = JSON.parse(
      readFileSync(settingsPath(home), "utf8"),
    ) as typeof DEFAULT_SETTINGS;
    expect(settings.profile.lastLoginEmail).toBe("alice@example.com");

    // The build still emits the shared entry as a chunk of its own, which the signed-in view loads.
    const chunks = readdirSync(join(dirname(clientBinary), "dist/assets")).filter((name) =>
      name.endsWith(".js"),
    );
    expect(chunks.length).toBeGreaterThanOrEqual(2);

    // Another window reads the same token; it never mounts the main window's view.
    const created = await invokeIn(browser, "window.create", {
      label: "signin-probe",
      title: "probe",
      url: "/",
      width: 300,
      height: 300,
      resizable: true,
    });
    expect(created).toEqual({ ok: true, value: null });
    const handles = await waitFor("the second window", async () => {
      const found = await handlesByLabel(browser);
      return found.size === 2 ? found : undefined;
    });
    await browser.switchToWindow(handles.get("signin-probe") ?? "");
    await waitFor("the second page", async () =>
      (await browser.execute(() => document.readyState)) === "complete" ? true : undefined,
    );
    expect(await storedItem(browser, "im_token")).toBe(token);
    expect(await browser.execute(() => document.getElementById("root")?.innerHTML)).toBe("");

    // A restart opens the signed-in view at once.
    await stop(client);
    const again = await start(home);
    const view = await waitForView(again.browser, (found) => found !== null);
    expect(view).toBe(signedIn);
    expect(await storedItem(again.browser, "im_token")).toBe(token);
  });

  // The page's storage holds its newest writes in memory for a while: quitting at once must not
  // undo a sign-in or a sign-out.
  it("keeps a sign-in and a sign-out made right before the program quits", async () => {
    const home = makeHome("signin-quick-quit");
    const first = await start(home);
    await waitForView(first.browser, (view) => view === "LoginScreen");
    await submitSignInForm(first.browser, "alice@example.com", "password");
    await waitForView(first.browser, (view) => view !== null && view !== "LoginScreen");
    await stop(first);

    const second = await start(home);
    await waitForView(second.browser, (view) => view !== null && view !== "LoginScreen");
    const logout = second.browser.$('button[aria-label="Logout"]');
    await logout.waitForClickable();
    await logout.click();
    await waitForView(second.browser, (view) => view === "LoginScreen");
    await stop(second);

    const third = await start(home);
    await waitForView(third.browser, (view) => view !== null);
    expect(await shownView(third.browser)).toBe("LoginScreen");
    expect(await storedItem(third.browser, "im_token")).toBeNull();
  });

  it("shows the service's own text for a wrong password", async () => {
    const { browser } = await start(makeHome("signin-wrong"));
    await waitForView(browser, (view) => view === "LoginScreen");
    await submitSignInForm(browser, "alice@example.com", "not the password");
    expect(await alertText(browser)).toBe("invalid email or password");
    expect(await storedItem(browser, "im_token")).toBeNull();
    expect(await shownView(browser)).toBe("LoginScreen");
  });

  it("shows the network text with the log-in action while the service is down", async () => {
    const { browser } = await start(makeHome("signin-down"));
    await waitForView(browser, (view) => view === "LoginScreen");
    await service.control.stopListening({ mode: "drop" });
    try {
      await submitSignInForm(browser, "alice@example.com", "password");
      expect(await alertText(browser)).toBe(
        "Can’t connect to the server to log in. Check your network and try again.",
      );
      expect(await storedItem(browser, "im_token")).toBeNull();
    } finally {
      await service.control.startListening();
    }
  });

  it("starts in Danish when the stored language is Danish", async () => {
    const home = makeHome("signin-da-stored");
    const first = await start(home);
    await waitForView(first.browser, (view) => view === "LoginScreen");
    expect(await first.browser.$("h1").getText()).toBe("Log in");
    await first.browser.execute(() => localStorage.setItem("im_lang", "da"));
    await stop(first);

    const { browser } = await start(home);
    await waitForView(browser, (view) => view === "LoginScreen");
    expect(await browser.$("h1").getText()).toBe("Log ind");
    expect(await browser.$('button[type="button"]').getText()).toBe("Har du en invite?");
  });

  it("starts in Danish from the system language", async () => {
    const { browser } = await start(makeHome("signin-da-system"), danishEnvironment());
    await waitForView(browser, (view) => view === "LoginScreen");
    expect(await browser.execute(() => navigator.language)).toMatch(/^da\b/i);
    expect(await browser.execute(() => localStorage.getItem("im_lang"))).toBeNull();
    expect(await browser.$("h1").getText()).toBe("Log ind");
  });
});
