// A data folder left by an older version: a buddy's one-file history, a chat history inside
// settings.json, and a day file that cannot be written. Whatever could be migrated is; what
// could not stays where it was, and a restart after the fault is gone migrates it, every record
// kept. And the attachment cache: a file that cannot be cached is announced to nobody.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  rmdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import type { Attachment } from "../service/types";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { productDir, settingsPath } from "./harness/data-folder";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import {
  type DayRecord,
  historyDir,
  immutableFoldersWork,
  openSenderWindow,
  readSettings,
  waitForSocket,
} from "./reliability/support";

const ALICE = 1;
const BOB = 2;
const CAROL = 3;

const world = sharedServiceAndDisplay();
let client: Client | undefined;

beforeEach(() => world.service.control.reset());
afterEach(async () => {
  await client?.stop();
  client = undefined;
});

const two = (n: number) => String(n).padStart(2, "0");
// Noon of the local day `back` days ago, and that day's key, as the client names its files.
const noonDaysAgo = (back: number, minute = 0) => {
  const date = new Date();
  date.setDate(date.getDate() - back);
  date.setHours(12, minute, 0, 0);
  return date.getTime();
};
const dayKey = (ts: number) => {
  const date = new Date(ts);
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
};
const entry = (id: string, ts: number, body: string, extra: object = {}) => ({
  id,
  dir: "in",
  body,
  ts,
  ...extra,
});

const conversationDir = (home: ClientHome, buddy: number) =>
  join(historyDir(home, ALICE), `b_${buddy}`);
const latestFile = (home: ClientHome, buddy: number) =>
  join(conversationDir(home, buddy), "latest.json");

async function signInThroughTheForm(home: ClientHome): Promise<Client> {
  const started = await startClient({ display: world.display, home });
  const { browser } = started;
  await submitSignInForm(browser, "alice@example.com");
  await waitForSocket(world.service, ALICE);
  await browser.$("[data-buddy-row]").waitForExist();
  return started;
}

// Started again with the same folders: the stored token signs it in.
async function restart(home: ClientHome): Promise<Client> {
  const started = await startClient({ display: world.display, home });
  await waitForSocket(world.service, ALICE);
  await started.browser.$("[data-buddy-row]").waitForExist();
  return started;
}

async function receiveFromBob(body: string, attachments: Attachment[] = []): Promise<string> {
  const { msgId } = world.service.control.sendMessage({
    fromUserId: BOB,
    toUserId: ALICE,
    body,
    attachments,
  });
  await waitFor(`the acknowledgement of ${msgId}`, () =>
    world.service.control.messages({ userId: ALICE }).find((m) => m.msgId === msgId)?.ackedAt !=
    null
      ? true
      : undefined,
  );
  return msgId;
}

// Every record of the buddy's day files, day by day (a folder standing in a file's place is not
// a day file).
function recordsOf(home: ClientHome, buddy: number): DayRecord[] {
  const dir = conversationDir(home, buddy);
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => /^\d{4}-\d{2}-\d{2}\.json$/.test(name) && statSync(join(dir, name)).isFile())
    .sort()
    .flatMap((name) => JSON.parse(readFileSync(join(dir, name), "utf8")) as DayRecord[]);
}

const summary = (records: DayRecord[]) => records.map((record) => `${record.id}:${record.body}`);

describe("a data folder in the older layouts", () => {
  it("is migrated with every record, and a restart after the fault is gone migrates the rest", async () => {
    const home = makeHome("migration");
    const product = productDir(home);
    const history = join(product, "history");
    const [d1, d2, d3] = [noonDaysAgo(9), noonDaysAgo(8), noonDaysAgo(7)];
    const [d4, d5] = [noonDaysAgo(6), noonDaysAgo(5)];

    // Bob's older file: three days, one record repeated under the same id, one a nudge.
    const bobLegacy = [
      entry("b1", d1, "first day"),
      entry("b2", d1 + 60_000, "first day, later", { messageType: "nudge" }),
      entry("dup", d2, "sent twice"),
      entry("dup", d2, "sent twice"),
      entry("b3", d2 + 60_000, "second day"),
      entry("b4", d3, "third day"),
    ];
    // The settings' chat history: more of Bob's, and Carol's, whose first day already has a file.
    const chatHistory = {
      [BOB]: [entry("sb", d1 + 120_000, "from the settings")],
      [CAROL]: [
        entry("c1", d4, "carol, same id"),
        entry("c1", d4 + 1_000, "carol, same id again"),
        entry("c2", d5, "carol, next day"),
      ],
    };
    const carolHeld = [entry("held", d4 - 60_000, "already in the day file")];
    mkdirSync(conversationDir(home, CAROL), { recursive: true });
    writeFileSync(
      join(conversationDir(home, CAROL), `${dayKey(d4)}.json`),
      JSON.stringify(carolHeld),
    );
    mkdirSync(history, { recursive: true });
    writeFileSync(join(history, `${BOB}.json`), JSON.stringify(bobLegacy));
    writeFileSync(
      settingsPath(home),
      JSON.stringify({ presence: {}, profile: { chatHistory }, ui: {} }, null, 2),
    );
    // The fault: where Bob's second day file goes, a folder stands.
    const blocked = join(conversationDir(home, BOB), `${dayKey(d2)}.json`);
    mkdirSync(blocked, { recursive: true });

    // Signed in through the form, whose save of the address is the first save of the file. The
    // start-up migrates before the realtime connection opens.
    client = await signInThroughTheForm(home);
    const live = await receiveFromBob("while the fault is there");
    await waitFor("the live message in Bob's day file", () =>
      recordsOf(home, BOB).some((record) => record.id === live) ? true : undefined,
    );
    const during = await waitFor("the received message in settings.json", () => {
      const profile = readSettings(home)?.value?.profile;
      const cached = profile?.cachedMessages as Record<string, unknown[]> | undefined;
      return cached?.[BOB]?.length === 1 ? profile : undefined;
    });
    // What could be migrated is, every record kept. Bob's older file still waits (no
    // latest.json), and so does the settings' chat history, through the saves since.
    expect
      .soft(summary(recordsOf(home, CAROL)))
      .toEqual([
        "held:already in the day file",
        "c1:carol, same id",
        "c1:carol, same id again",
        "c2:carol, next day",
      ]);
    expect
      .soft(summary(recordsOf(home, BOB)))
      .toEqual(["b1:first day", "b2:first day, later", `${live}:while the fault is there`]);
    expect.soft(existsSync(latestFile(home, BOB))).toBe(false);
    expect.soft(during.lastLoginEmail).toBe("alice@example.com");
    expect.soft(during.chatHistory).toEqual(chatHistory);
    await client.stop();

    rmdirSync(blocked);
    client = await restart(home);
    await waitFor("the chat history to leave settings.json", () => {
      const profile = readSettings(home)?.value?.profile;
      return profile && !("chatHistory" in profile) ? true : undefined;
    });
    const bob = recordsOf(home, BOB);
    expect(summary(bob)).toEqual([
      "b1:first day",
      "b2:first day, later",
      "sb:from the settings",
      "dup:sent twice",
      "dup:sent twice",
      "b3:second day",
      "b4:third day",
      `${live}:while the fault is there`,
    ]);
    expect(bob[1]).toMatchObject({ messageType: "nudge" });
    expect(summary(recordsOf(home, CAROL))).toHaveLength(4);
    expect(readSettings(home)?.value?.profile?.lastLoginEmail).toBe("alice@example.com");
  });
});

// A 3 × 2 picture of one shade, uploaded by Bob.
async function uploadPicture(shade: number): Promise<Attachment> {
  const form = new FormData();
  const bytes = encodePng(3, 2, new Uint8Array(3 * 2 * 4).fill(shade));
  form.append("file", new Blob([new Uint8Array(bytes)], { type: "image/png" }), `p${shade}.png`);
  const reply = await fetch(`${world.service.url}/attachments`, {
    method: "POST",
    headers: { Authorization: `Bearer ${world.service.control.issueToken(BOB)}` },
    body: form,
  });
  expect(reply.status).toBe(200);
  return (await reply.json()) as Attachment;
}

// Listens in Bob's chat window for what the main window announces there.
async function listenForCached(browser: WebdriverIO.Browser): Promise<void> {
  await browser.execute(() => {
    const page = window as unknown as {
      __heard: unknown[];
      __nuvik: { listen(e: string, t: string | null, h: (r: unknown) => void): Promise<number> };
    };
    page.__heard = [];
    return page.__nuvik.listen("attachment:cached", "chat-2", (record) =>
      page.__heard.push((record as { payload: unknown }).payload),
    );
  });
}

const heardIds = (browser: WebdriverIO.Browser) =>
  browser.execute(() =>
    (window as unknown as { __heard: { msgId: string }[] }).__heard.map((p) => p.msgId),
  );

interface CacheFault {
  title: string;
  needsChattr: boolean;
  make(cache: string): void;
  remove(cache: string): void;
}

const CACHE_FAULTS: CacheFault[] = [
  {
    title: "the cache folder cannot be made (a file stands in its place)",
    needsChattr: false,
    make: (cache) => writeFileSync(cache, "not a folder"),
    remove: (cache) => rmSync(cache),
  },
  {
    title: "the cached file cannot be written (the folder takes no new entries)",
    needsChattr: true,
    make: (cache) => {
      mkdirSync(cache);
      execFileSync("chattr", ["+i", cache]);
    },
    remove: (cache) => execFileSync("chattr", ["-i", cache]),
  },
];

describe("the attachment cache", () => {
  it.for(CACHE_FAULTS)(
    "announces to nobody a picture it could not cache when $title",
    async (fault, context) => {
      const home = makeHome("cache-fault");
      if (fault.needsChattr && !immutableFoldersWork(home.root)) {
        context.skip("chattr +i is not available here (file system or capability): skipped");
      }
      mkdirSync(productDir(home), { recursive: true });
      const cache = join(productDir(home), "attachments");
      fault.make(cache);
      try {
        client = await signInThroughTheForm(home);
        await openSenderWindow(client, BOB);
        const chat = await inWindow(client.browser, "chat-2");
        await listenForCached(chat);

        const failing = await uploadPicture(40);
        const failed = await receiveFromBob("cannot be cached", [failing]);
        await sleep(1_000);
        fault.remove(cache);
        const cached = await uploadPicture(80);
        const fine = await receiveFromBob("cached", [cached]);
        const ids = await waitFor("the announcement of the cached picture", async () => {
          const heard = await heardIds(chat);
          return heard.includes(fine) ? heard : undefined;
        });
        console.log("announced:", JSON.stringify(ids), "not cached:", failed);
        expect(ids).toEqual([fine]);
        const stored = recordsOf(home, BOB);
        expect(stored.find((record) => record.id === failed)).toMatchObject({
          attachments: [failing],
        });
        expect(stored.find((record) => record.id === fine)).toMatchObject({
          attachments: [{ ...cached, localPath: join(cache, `${cached.sha256}.png`) }],
        });
      } finally {
        if (fault.needsChattr) execFileSync("chattr", ["-i", cache], { stdio: "ignore" });
      }
    },
  );
});
