import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { AVIF_PICTURE, avifClaiming, PICTURE_TYPES } from "../../service/pictures";
import { encodeBlankPng, encodePng } from "../../service/png";
import type { Attachment } from "../../service/types";
import { type Client, makeHome, startClient } from "../harness/client";
import { productDir } from "../harness/data-folder";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { treePssKiB } from "../harness/memory";
import { sleep, WAIT_MS, waitFor } from "../harness/wait";
import { inWindow } from "../harness/windows";
import { signInWithToken } from "./support";

// Pictures from a hostile buddy: a decompression bomb as avatar and as attachment, and an
// attachment whose record names the digest of another file.
const ALICE = 1;
const BOB = 2;
// 20,000 × 20,000 pixels of one colour: about 50 KB of PNG, 1.6 GB once decoded.
const BOMB = encodeBlankPng(20_000, 20_000);
const picture = (shade: number) => encodePng(3, 2, new Uint8Array(3 * 2 * 4).fill(shade));
const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

const running = sharedServiceAndDisplay();
const service = () => running.service;
let client: Client;

beforeAll(async () => {
  service().control.reset();
  client = await startClient({ display: running.display, home: makeHome("hostile-images") });
  await client.browser.$("main[data-view]").waitForExist();
  await signInWithToken(client, service(), ALICE);
});

afterAll(async () => {
  await client?.stop();
});

async function putAvatar(userId: number, bytes: Buffer): Promise<number> {
  const reply = await fetch(`${service().url}/me/avatar`, {
    method: "PUT",
    headers: {
      Authorization: `Bearer ${service().control.issueToken(userId)}`,
      "Content-Type": "image/png",
    },
    body: new Uint8Array(bytes),
  });
  expect(reply.status).toBe(200);
  return ((await reply.json()) as { avatarVersion: number }).avatarVersion;
}

async function upload(
  userId: number,
  bytes: Buffer,
  filename: string,
  type = "image/png",
): Promise<Attachment> {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(bytes)], { type }), filename);
  const reply = await fetch(`${service().url}/attachments`, {
    method: "POST",
    headers: { Authorization: `Bearer ${service().control.issueToken(userId)}` },
    body: form,
  });
  expect(reply.status).toBe(200);
  return (await reply.json()) as Attachment;
}

// Whether the page has had the whole answer to a request whose address holds `part`.
const fetched = (browser: WebdriverIO.Browser, part: string) =>
  browser.execute(
    (wanted: string) =>
      performance
        .getEntriesByType("resource")
        .some(
          (entry) =>
            entry.name.includes(wanted) && (entry as PerformanceResourceTiming).responseEnd > 0,
        ),
    part,
  );

// The decoded sizes of the buddy's avatar and of the conversation's pictures, and the texts
// shown in place of pictures.
const shownPictures = (browser: WebdriverIO.Browser) =>
  browser.execute(() => {
    const size = (image: HTMLImageElement) => `${image.naturalWidth}x${image.naturalHeight}`;
    const avatar = document.querySelector<HTMLImageElement>("[data-testid=buddy-avatar] img");
    return {
      avatar: avatar ? size(avatar) : "placeholder",
      attachments: [...document.querySelectorAll<HTMLImageElement>("img[data-attachment-id]")].map(
        (image) => `${image.alt} ${size(image)}`,
      ),
      // The innermost elements that hold a whole "Loading image" text (its file name is isolated).
      loading: [...document.querySelectorAll("[data-line] *")]
        .filter(
          (element) =>
            element.textContent?.startsWith("Loading image") === true &&
            ![...element.children].some((child) => child.textContent?.startsWith("Loading image")),
        )
        .map((element) => element.textContent ?? ""),
    };
  });

// How long the page takes to run a script: a page busy decoding answers late.
async function answerMs(browser: WebdriverIO.Browser): Promise<number> {
  const started = Date.now();
  await browser.execute(() => 1);
  return Date.now() - started;
}

describe("pictures too large to decode", () => {
  it("opens the chat of a buddy whose avatar and attachment are bombs quickly, with placeholders and little memory", async () => {
    const bombVersion = await putAvatar(BOB, BOMB);
    const bomb = await upload(BOB, BOMB, "bomb.png");
    const main = await inWindow(client.browser, "main");
    await main.$("button*=Bob Brown").waitForClickable();
    const socketBefore = service().control.sockets({ userId: ALICE })[0]?.socketId;
    const baseKiB = treePssKiB(client.pid);
    let peakKiB = baseKiB;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        peakKiB = Math.max(peakKiB, treePssKiB(client.pid));
        await sleep(200);
      }
    })();

    try {
      const clickedAt = Date.now();
      await main.$("button*=Bob Brown").click();
      const chat = await inWindow(client.browser, `chat-${BOB}`);
      await chat.$("main[data-listening=true]").waitForExist();
      const openMs = Date.now() - clickedAt;
      await waitFor("the bomb avatar to arrive", () =>
        fetched(chat, `/users/${BOB}/avatar?v=${bombVersion}`).then((done) => done || undefined),
      );
      service().control.sendMessage({
        fromUserId: BOB,
        toUserId: ALICE,
        body: "",
        attachments: [bomb],
      });
      await waitFor("the bomb attachment to arrive", () =>
        fetched(chat, `/attachments/${bomb.id}`).then((done) => done || undefined),
      );
      // Time to decode what was let through.
      await sleep(3_000);
      const latencyMs = await answerMs(chat);
      const afterBombs = await shownPictures(chat);

      // Pictures of a sane size still show, in the avatar tile and in the conversation.
      await putAvatar(BOB, picture(40));
      const fine = await upload(BOB, picture(80), "fine.png");
      service().control.sendMessage({
        fromUserId: BOB,
        toUserId: ALICE,
        body: "",
        attachments: [fine],
      });
      const afterFine = await waitFor("the sane pictures", async () => {
        const shown = await shownPictures(chat);
        // An attachment shows 0x0 until its picture is decoded.
        const decoded = shown.attachments.every((attachment) => !attachment.endsWith(" 0x0"));
        return shown.avatar === "3x2" && shown.attachments.length > 0 && decoded
          ? shown
          : undefined;
      });

      sampling = false;
      await sampler;
      const figures = {
        openMs,
        latencyMs,
        baseMiB: Math.round(baseKiB / 1024),
        peakMiB: Math.round(peakKiB / 1024),
        growthMiB: Math.round((peakKiB - baseKiB) / 1024),
      };
      console.log("bomb avatar and attachment:", JSON.stringify(figures));
      expect(afterBombs).toEqual({
        avatar: "placeholder",
        attachments: [],
        loading: ["Loading image: bomb.png"],
      });
      expect(afterFine.attachments).toEqual(["fine.png 3x2"]);
      expect(afterFine.loading).toEqual(["Loading image: bomb.png"]);
      // A chat window costs some 65 MiB; one decoded bomb 1.6 GB.
      expect(figures.growthMiB).toBeLessThan(400);
      // The page answered, and the chat window opened, as a page that decodes nothing does.
      expect(openMs).toBeLessThan(WAIT_MS);
      expect(latencyMs).toBeLessThan(WAIT_MS);
      // The realtime connection was never dropped.
      expect(service().control.sockets({ userId: ALICE })[0]?.socketId).toBe(socketBefore);
    } finally {
      sampling = false;
      await sampler;
    }
  });

  it("shows pictures of every type within the bound at their size, and none past it", async () => {
    const chat = await inWindow(client.browser, `chat-${BOB}`);
    // Each type once within the bound, once too wide and once too tall.
    const types = [
      ...PICTURE_TYPES.map((type, index) => ({
        name: type.name.replace(/ /g, "-"),
        mime: type.mime,
        fits: { bytes: type.encode(5 + index, 3), size: `${5 + index}x3` },
        wide: type.encode(4097, 3),
        tall: type.encode(3, 4097),
      })),
      {
        name: "AVIF",
        mime: "image/avif",
        fits: { bytes: AVIF_PICTURE.bytes, size: `${AVIF_PICTURE.width}x${AVIF_PICTURE.height}` },
        wide: avifClaiming(4097, 3),
        tall: avifClaiming(3, 4097),
      },
    ];
    const attachments: Attachment[] = [];
    for (const type of types) {
      attachments.push(
        await upload(BOB, type.fits.bytes, `${type.name}.fits`, type.mime),
        await upload(BOB, type.wide, `${type.name}.wide`, type.mime),
        await upload(BOB, type.tall, `${type.name}.tall`, type.mime),
      );
    }
    service().control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "", attachments });
    const lastId = attachments.at(-1)?.id ?? "";
    await waitFor("every picture to arrive", () =>
      fetched(chat, `/attachments/${lastId}`).then((done) => done || undefined),
    );
    const shown = await waitFor("the pictures that fit to be decoded", async () => {
      const found = await shownPictures(chat);
      const decoded = found.attachments.filter((entry) => entry.includes(".fits"));
      return decoded.length === types.length && !decoded.some((e) => e.endsWith(" 0x0"))
        ? found
        : undefined;
    });
    expect(shown.attachments.filter((entry) => entry.includes(".fits"))).toEqual(
      types.map((type) => `${type.name}.fits ${type.fits.size}`),
    );
    const refused = types.flatMap((type) => [
      `Loading image: ${type.name}.wide`,
      `Loading image: ${type.name}.tall`,
    ]);
    expect(shown.loading).toEqual(expect.arrayContaining(refused));
  });
});

describe("the attachment cache", () => {
  it("keeps a file under a digest only when its bytes have that digest", async () => {
    const decoy = await upload(BOB, picture(10), "decoy.png");
    const target = await upload(BOB, picture(20), "target.png");
    expect(decoy.sha256).not.toBe(target.sha256);
    // The decoy's bytes claimed under the target's digest, then the target itself: the same
    // message caches them in this order.
    service().control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "two pictures",
      attachments: [{ ...decoy, sha256: target.sha256 }, target],
    });
    const cache = join(productDir(client.home), "attachments");
    const targetFile = join(cache, `${target.sha256}.png`);
    await waitFor("the target in the cache", () => (existsSync(targetFile) ? true : undefined));
    await sleep(500);

    const files = readdirSync(cache).filter((name) => !name.startsWith("."));
    const mismatched = files.filter(
      (name) => sha256(readFileSync(join(cache, name))) !== name.replace(/\.[a-z]+$/, ""),
    );
    console.log("cached files:", JSON.stringify(files), "mismatched:", JSON.stringify(mismatched));
    expect(mismatched).toEqual([]);
    expect(sha256(readFileSync(targetFile))).toBe(target.sha256);
    expect(files).not.toContain(`${decoy.sha256}.png`);
  });
});
