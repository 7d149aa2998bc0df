// Starting the client and the floor for a benchmark, and finding their windows.
import { dirname, resolve } from "node:path";

import type { StandIn } from "../../tests/e2e/harness/service";
import { type Client, type ClientHome, startClient } from "../../tests/e2e/harness/client";
import type { Display } from "../../tests/e2e/harness/display";
import { clientBinary } from "../../tests/e2e/harness/paths";
import { waitFor } from "../../tests/e2e/harness/wait";

export const buildDir = dirname(clientBinary);
export const distDir = resolve(buildDir, "dist");

// The bare web view with the same page shell and scripts, as `startClient`'s program.
export function floorProgram(views = 1): { binary: string; args: string[] } {
  return { binary: resolve(buildDir, "bench/floor/nuvik-floor"), args: [distDir, String(views)] };
}

export const startFloor = (display: Display, views = 1, home?: ClientHome) =>
  startClient({ display, program: floorProgram(views), ...(home ? { home } : {}) });

// A new account on the stand-in, e-mail built from the name.
export function addUser(service: StandIn, name: string): number {
  return service.control.addUser({
    email: `${name.toLowerCase().replace(/[^a-z0-9]+/g, ".")}@bench.example`,
    password: "password",
    displayName: name,
  }).userId;
}

// The client, signed in through a stored token (no form), with its realtime connection up.
export async function startSignedIn(
  display: Display,
  service: StandIn,
  userId: number,
  options: { home?: ClientHome; timeoutMs?: number; env?: Record<string, string> } = {},
): Promise<Client> {
  const client = await startClient({
    display,
    ...(options.home ? { home: options.home } : {}),
    ...(options.env ? { env: options.env } : {}),
  });
  const token = service.control.issueToken(userId);
  await client.browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await client.browser.url("nuvik://localhost/");
  await waitFor(
    "the realtime connection",
    () => (service.control.sockets({ userId }).length > 0 ? true : undefined),
    options.timeoutMs ?? 60_000,
  );
  return client;
}

// The handle of a window that is not among `before`, once the driver sees it.
export async function newWindowHandle(
  browser: WebdriverIO.Browser,
  before: readonly string[],
  timeoutMs = 30_000,
): Promise<string> {
  return waitFor(
    "the new window",
    async () => (await browser.getWindowHandles()).find((handle) => !before.includes(handle)),
    timeoutMs,
    5,
  );
}

export async function closeWindowAndReturn(
  browser: WebdriverIO.Browser,
  handle: string,
  back: string,
): Promise<void> {
  await browser.switchToWindow(handle);
  await browser.closeWindow().catch(() => undefined);
  await waitFor("the window to close", async () =>
    (await browser.getWindowHandles()).includes(handle) ? undefined : true,
  );
  await browser.switchToWindow(back);
}

// Installed into a page that is about to be clicked: the epoch time of the next click, in ms
// with the page clock's resolution.
export async function armClickClock(browser: WebdriverIO.Browser): Promise<void> {
  await browser.execute(() => {
    const page = window as unknown as { benchClickAt?: number };
    page.benchClickAt = undefined;
    document.addEventListener(
      "click",
      () => {
        page.benchClickAt = performance.timeOrigin + performance.now();
      },
      { capture: true, once: true },
    );
  });
}

export const readClickClock = (browser: WebdriverIO.Browser): Promise<number | undefined> =>
  browser.execute(() => (window as unknown as { benchClickAt?: number }).benchClickAt);

// The epoch time of the page's first contentful paint, once there is one.
export const firstPaintAt = (browser: WebdriverIO.Browser, timeoutMs = 30_000): Promise<number> =>
  waitFor(
    "the first paint",
    async () =>
      (await browser.execute(() => {
        const paint = performance.getEntriesByName("first-contentful-paint")[0];
        return paint ? performance.timeOrigin + paint.startTime : null;
      })) ?? undefined,
    timeoutMs,
    10,
  );
