// Shared pieces of the reliability tests: the client's files as they lie on disk and signing in
// with a token.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { handlesByLabel, invokeIn } from "../harness/bridge";
import type { Client, ClientHome } from "../harness/client";
import { productDir, settingsPath } from "../harness/data-folder";
import type { StandIn } from "../harness/service";
import { IN_PAGE_WAIT_MS, WAIT_MS, waitFor } from "../harness/wait";

export const historyDir = (home: ClientHome, me: number) =>
  join(productDir(home), "history", `u_${me}`);

export interface DayRecord {
  id: string;
  dir: string;
  body: string;
  ts: number;
}

export interface DayFile {
  path: string;
  buddy: number;
  day: string;
  text: string;
  records: DayRecord[] | undefined; // undefined: the text is not a whole day file
}

export interface SettingsOnDisk {
  text: string;
  value: Record<string, Record<string, unknown>> | undefined; // undefined: not whole
}

const SECTIONS = ["presence", "profile", "ui"] as const;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function parseOr<T>(text: string, check: (value: unknown) => value is T): T | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return check(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

const isSettings = (value: unknown): value is Record<string, Record<string, unknown>> =>
  isObject(value) && SECTIONS.every((name) => isObject(value[name]));

const isRecord = (value: unknown): value is DayRecord =>
  isObject(value) &&
  typeof value.id === "string" &&
  (value.dir === "in" || value.dir === "out") &&
  typeof value.body === "string" &&
  typeof value.ts === "number";

const isDayList = (value: unknown): value is DayRecord[] =>
  Array.isArray(value) && value.every(isRecord);

export function readSettings(home: ClientHome): SettingsOnDisk | undefined {
  const path = settingsPath(home);
  if (!existsSync(path)) return undefined;
  const text = readFileSync(path, "utf8");
  return { text, value: parseOr(text, isSettings) };
}

// Every day file of the own user, by buddy folder.
export function readDayFiles(home: ClientHome, me: number): DayFile[] {
  const root = historyDir(home, me);
  if (!existsSync(root)) return [];
  const files: DayFile[] = [];
  for (const folder of readdirSync(root)) {
    const buddy = Number(/^b_(\d+)$/.exec(folder)?.[1]);
    if (!buddy) continue;
    for (const name of readdirSync(join(root, folder))) {
      const day = /^(\d{4}-\d{2}-\d{2})\.json$/.exec(name)?.[1];
      if (!day) continue;
      const path = join(root, folder, name);
      const text = readFileSync(path, "utf8");
      files.push({ path, buddy, day, text, records: parseOr(text, isDayList) });
    }
  }
  return files;
}

// Every record on disk of one buddy, day by day.
export function recordsOf(home: ClientHome, me: number, buddy: number): DayRecord[] {
  return readDayFiles(home, me)
    .filter((file) => file.buddy === buddy)
    .sort((a, b) => (a.day < b.day ? -1 : 1))
    .flatMap((file) => file.records ?? []);
}

// Temporary files of the atomic writer left in the product folder, at any depth.
export function leftoverTemporaries(home: ClientHome): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    if (!existsSync(dir)) return;
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/^\..+\.tmp-[0-9a-f]+$/.test(entry.name)) found.push(path);
    }
  };
  walk(productDir(home));
  return found;
}

// Stores a token for the user and loads the main page: signed in, realtime connection open.
export async function signInWithToken(
  client: Client,
  service: StandIn,
  userId: number,
): Promise<void> {
  const { browser } = client;
  const token = service.control.issueToken(userId);
  await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await browser.url("nuvik://localhost/");
  await waitForSocket(service, userId);
}

export async function waitForSocket(service: StandIn, userId: number, timeoutMs = WAIT_MS) {
  await waitFor(
    `user ${userId}'s realtime connection`,
    () => (service.control.sockets({ userId }).length > 0 ? true : undefined),
    timeoutMs,
  );
}

// The header's "now playing" line, edited as the user does: a click, the text, Enter.
export async function setNowPlaying(browser: WebdriverIO.Browser, text: string): Promise<void> {
  await browser.executeAsync(
    (value: string, limitMs: number, done: (ok: boolean) => void) => {
      const line = document.querySelector<HTMLElement>('[title="Click to edit now playing"]');
      if (!line) return done(false);
      line.click();
      const started = Date.now();
      const typeIn = () => {
        const input = document.querySelector<HTMLInputElement>(
          'input[title="Click to edit now playing"]',
        );
        if (!input) {
          if (Date.now() - started > limitMs) return done(false);
          return setTimeout(typeIn, 20);
        }
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
        setValue?.call(input, value);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
        done(true);
      };
      typeIn();
    },
    text,
    IN_PAGE_WAIT_MS,
  );
}

// Sends an event into the main window's page from the window the browser is in, as that window
// would (the main window acts on a chat window's requests for that window's buddy only).
export async function emitToMain(
  browser: WebdriverIO.Browser,
  event: string,
  payload: Record<string, unknown>,
): Promise<void> {
  const sent = await invokeIn(browser, "event.emit_to", { label: "main", event, payload });
  if (!sent.ok) throw new Error(`emit ${event}: ${sent.reason}`);
}

// A window with the label of the buddy's chat window and no conversation in it (the page shell's
// root shows nothing outside the main window): what the main window takes that buddy's requests
// from, without a chat window reading the buddy's messages. Opened from the main window, the
// browser stays there; the result is the new window's handle.
export async function openSenderWindow(client: Client, buddyUserId: number): Promise<string> {
  const label = `chat-${buddyUserId}`;
  const opened = await invokeIn(client.browser, "window.create", {
    label,
    url: "/",
    title: "Sender",
    width: 300,
    height: 200,
    resizable: true,
  });
  if (!opened.ok) throw new Error(`the window ${label}: ${opened.reason}`);
  return waitFor(`the window ${label}`, async () =>
    (await handlesByLabel(client.browser)).get(label),
  );
}

// Whether `chattr +i` makes a folder refuse new entries here, even to root. Not every file
// system has the flag (tmpfs, overlay in some containers), and it needs CAP_LINUX_IMMUTABLE.
export function immutableFoldersWork(root: string): boolean {
  const probe = join(root, "immutable-probe");
  mkdirSync(probe, { recursive: true });
  try {
    execFileSync("chattr", ["+i", probe], { stdio: "ignore" });
  } catch {
    return false;
  }
  try {
    writeFileSync(join(probe, "file"), "x");
    return false;
  } catch {
    return true;
  } finally {
    execFileSync("chattr", ["-i", probe], { stdio: "ignore" });
  }
}
