// Writes that fail, as on a full disk or in a folder that cannot be written: the files on disk
// stay as the last good write left them, the client goes on running and answering, and the
// next write that succeeds holds everything the client has in memory.
import { execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import type { HostAnswer } from "../harness/bridge";
import { type Client, type ClientHome, makeHome, startClient } from "../harness/client";
import { productDir, settingsPath } from "../harness/data-folder";
import { type Display, startDisplay } from "../harness/display";
import { isAlive, stopAll } from "../harness/processes";
import { type StandIn, startStandIn } from "../harness/service";
import { waitFor } from "../harness/wait";
import {
  emitToMain,
  historyDir,
  immutableFoldersWork,
  leftoverTemporaries,
  readSettings,
  recordsOf,
  signInWithToken,
  waitForSocket,
} from "./support";

const ALICE = 1;
const BOB = 2;
// The largest file the host may write once the limit is set. The limit is set on the running
// host alone: the web view passes large messages between its processes through memory files,
// which the limit caps as well, so that a bridge call larger than it never arrives, and a page
// whose settings grow towards it stops answering (the web view's own doing, seen here with
// limits from 64 KiB to 8 MiB). Writes are therefore made by the page directly.
const FILE_SIZE_LIMIT = 64 * 1024;
const BODY_CHARS = 4_000;

const bodyOf = (i: number) => `message ${i} ${"x".repeat(BODY_CHARS)}`;

const cachedBodies = (home: ClientHome, buddy: number): string[] | undefined => {
  const list = readSettings(home)?.value?.profile?.cachedMessages;
  const own = (list as Record<string, { body: string }[]> | undefined)?.[String(buddy)];
  return own?.map((message) => message.body);
};

// A message from Bob, handled by the client: it acknowledged it.
async function receive(service: StandIn, body: string): Promise<void> {
  const { msgId } = service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body });
  await waitFor(`the acknowledgement of ${msgId}`, () =>
    service.control.messages({ userId: ALICE }).find((m) => m.msgId === msgId)?.ackedAt != null
      ? true
      : undefined,
  );
}

// The main window answers a script and still shows its buddy list.
async function answersWithBuddyList(client: Client): Promise<number> {
  return client.browser.execute(() => document.querySelectorAll("[data-buddy-row]").length);
}

// A write of `size` bytes made by the page itself: the text never passes through the driver.
async function writeFromPage(client: Client, path: string, size: number): Promise<HostAnswer> {
  const answer: unknown = await client.browser.executeAsync(
    (path: string, size: number, done: (answer: unknown) => void) => {
      const bridge = (
        window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
      ).__nuvik;
      bridge.invoke("fs.write_text_file", { path, text: "x".repeat(size) }).then(
        (value) => done({ ok: true, value: value ?? null }),
        (error: unknown) => done({ ok: false, reason: String((error as Error)?.message ?? error) }),
      );
    },
    path,
    size,
  );
  return answer as HostAnswer;
}

async function startSignedIn(
  display: Display,
  service: StandIn,
  home: ClientHome,
): Promise<Client> {
  const client = await startClient({ display, home });
  await client.browser.$("main[data-view]").waitForExist();
  const view = await waitFor("the signed-in view or the sign-in screen", async () => {
    const found = await client.browser.$("main[data-view]").getAttribute("data-view");
    if (found === "LoginScreen") return found;
    return service.control.sockets({ userId: ALICE }).length > 0 ? "signed in" : undefined;
  });
  if (view === "LoginScreen") await signInWithToken(client, service, ALICE);
  await waitForSocket(service, ALICE);
  await client.browser.$("[data-buddy-row]").waitForExist();
  return client;
}

describe("writes that fail", () => {
  let service: StandIn;
  let display: Display;
  let client: Client | undefined;
  const immutable: string[] = [];

  const setImmutable = (dir: string, on: boolean) => {
    execFileSync("chattr", [on ? "+i" : "-i", dir]);
    if (on) immutable.push(dir);
    else immutable.splice(immutable.indexOf(dir), 1);
  };

  beforeAll(async () => {
    service = await startStandIn();
    display = await startDisplay();
  });

  afterEach(async () => {
    for (const dir of immutable.splice(0)) execFileSync("chattr", ["-i", dir]);
    await client?.stop();
    client = undefined;
    service.control.reset();
  });

  afterAll(async () => {
    await display?.stop();
    await service?.stop();
    await stopAll();
  });

  it("past the file-size limit fail as writes, keep the old file whole, and the host running", async () => {
    const home = makeHome("fsize-alice");
    client = await startSignedIn(display, service, home);
    const { pid } = client;
    const file = join(productDir(home), "probe.json");
    const sizes = { before: 1_000, over: FILE_SIZE_LIMIT + 1, again: 4 * FILE_SIZE_LIMIT };
    expect(await writeFromPage(client, file, sizes.before)).toEqual({ ok: true, value: null });
    execFileSync("prlimit", [`--pid=${pid}`, `--fsize=${FILE_SIZE_LIMIT}:unlimited`]);

    for (const size of [sizes.over, sizes.again]) {
      expect(await writeFromPage(client, file, size)).toEqual({
        ok: false,
        reason: expect.stringContaining("File too large") as string,
      });
      expect(isAlive(pid)).toBe(true);
      expect(statSync(file).size).toBe(sizes.before);
      expect(leftoverTemporaries(home).filter((path) => path.includes(".probe.json."))).toEqual([]);
    }
    // The host goes on: writes that fit, the page, the realtime connection.
    expect(await writeFromPage(client, file, FILE_SIZE_LIMIT)).toEqual({ ok: true, value: null });
    expect(statSync(file).size).toBe(FILE_SIZE_LIMIT);
    expect(await answersWithBuddyList(client)).toBe(2);
    await receive(service, bodyOf(0));
    await waitFor("the message cached in settings.json", () =>
      cachedBodies(home, BOB)?.length === 1 ? true : undefined,
    );

    execFileSync("prlimit", [`--pid=${pid}`, "--fsize=unlimited:unlimited"]);
    expect(await writeFromPage(client, file, sizes.again)).toEqual({ ok: true, value: null });
    expect(readFileSync(file, "utf8")).toBe("x".repeat(sizes.again));
  });

  it("in folders that refuse new entries keep the old files, and the next save writes everything", async (context) => {
    const home = makeHome("readonly-alice");
    if (!immutableFoldersWork(home.root)) {
      context.skip("chattr +i is not available here (file system or capability): skipped");
    }
    client = await startSignedIn(display, service, home);
    const first = bodyOf(0);
    await receive(service, first);
    const dayDir = join(historyDir(home, ALICE), `b_${BOB}`);
    await waitFor("the first message on disk", () =>
      recordsOf(home, ALICE, BOB).length === 1 && cachedBodies(home, BOB)?.length === 1
        ? true
        : undefined,
    );
    const settingsBefore = readFileSync(settingsPath(home), "utf8");
    const dayBefore = recordsOf(home, ALICE, BOB);

    setImmutable(productDir(home), true);
    setImmutable(dayDir, true);
    const refused = [bodyOf(1), bodyOf(2), bodyOf(3)];
    for (const body of refused) await receive(service, body);
    await emitToMain(client.browser, "chat:read", { buddyUserId: BOB });
    expect(isAlive(client.pid)).toBe(true);
    expect(await answersWithBuddyList(client)).toBe(2);
    // Nothing could be created beside the files, so they are exactly as before.
    expect(readFileSync(settingsPath(home), "utf8")).toBe(settingsBefore);
    expect(recordsOf(home, ALICE, BOB)).toEqual(dayBefore);
    expect(leftoverTemporaries(home)).toEqual([]);

    setImmutable(productDir(home), false);
    setImmutable(dayDir, false);
    const last = bodyOf(4);
    await receive(service, last);
    await waitFor("every message in the day file", () =>
      recordsOf(home, ALICE, BOB).length === 5 ? true : undefined,
    );
    expect(recordsOf(home, ALICE, BOB).map((record) => record.body)).toEqual([
      first,
      ...refused,
      last,
    ]);
    await waitFor("settings.json with every cached message", () =>
      cachedBodies(home, BOB)?.length === 5 ? true : undefined,
    );
    expect(cachedBodies(home, BOB)).toEqual([first, ...refused, last]);
  });
});
