import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { invokeIn } from "../harness/bridge";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { repoRoot } from "../harness/paths";
import { sleep, waitFor } from "../harness/wait";
import { invokeMany, type SignedIn, startSignedIn } from "./taken-over";

// A script in a chat window asks the host for the nudge sound under thousands of spellings (a
// query, a fragment, doubled separators, back-slashes, percent escapes): the host keeps the two
// sounds once and refuses every other spelling, so it does not grow; and a volume that is not a
// number plays nothing.
const SPELLINGS = 5_000;

const residentMiB = (pid: number) =>
  Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0) / 1024;

// The nudge sound's address, as the build named it.
function nudgeSound(): string {
  const name = readdirSync(join(repoRoot, "build/test/dist/assets")).find((file) =>
    /^hello-.*\.wav$/.test(file),
  );
  if (!name) throw new Error("no nudge sound in the build");
  return `/assets/${name}`;
}

describe("a page that asks for sounds by every spelling", () => {
  const running = sharedServiceAndDisplay();
  let alice: SignedIn;
  const heardBytes = () => (existsSync(alice.recording) ? statSync(alice.recording).size : 0);

  beforeAll(async () => {
    alice = await startSignedIn(running, "sounds-alice");
    await alice.openChatWith("Bob Brown", "chat-2");
  });

  afterAll(async () => {
    await alice?.stop();
  });

  it("refuses every other spelling of a sound, and the host does not grow", async () => {
    const chat = await alice.to("chat-2");
    const sound = nudgeSound();
    const spelling = (i: number) =>
      [
        `${sound}?${i}`,
        `${sound}#${i}`,
        `${sound.replace("/assets/", "/assets//")}?${i}`,
        `${sound.replace("/assets/", "\\assets\\")}#${i}`,
        `${sound.replace("hello", "%68ello")}?${i}`,
      ][i % 5] ?? sound;
    const before = residentMiB(alice.client.pid);
    const refusals: string[] = [];
    for (let round = 0; round < SPELLINGS / 500; round += 1) {
      const answers = await invokeMany(
        chat,
        "sound.play",
        (i) => ({ src: spelling(round * 500 + i), volume: 0, trial: true }),
        500,
      );
      for (const answer of answers) refusals.push(answer.ok ? "played" : answer.reason);
    }
    const after = residentMiB(alice.client.pid);
    console.log(`host resident ${Math.round(before)} -> ${Math.round(after)} MiB`);
    expect(refusals.filter((reason) => !reason.includes("no sound at"))).toEqual([]);
    // A copy of the sound for each spelling would be about 470 MiB.
    expect(after - before).toBeLessThan(100);
  });

  it("plays the sound by its own name, and nothing for a volume that is not a number", async () => {
    const chat = await alice.to("chat-2");
    const sound = nudgeSound();
    const before = heardBytes();
    expect(await invokeIn(chat, "sound.play", { src: sound, volume: 0.5 })).toEqual({
      ok: true,
      value: null,
    });
    await waitFor("the nudge to be heard", () => (heardBytes() > before ? true : undefined));
    await sleep(1_500);
    const played = heardBytes();
    // The page's NaN reaches the host as null.
    const refused = await invokeIn(chat, "sound.play", { src: sound, volume: Number.NaN });
    expect(refused.ok).toBe(false);
    await sleep(2_000);
    expect(heardBytes()).toBe(played);
  });
});
