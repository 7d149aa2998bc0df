import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "./harness/client";
import { repoRoot } from "./harness/paths";
import { connectPeer, type Peer } from "./reliability/peer";
import { signInWithToken } from "./reliability/support";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { waitFor } from "./harness/wait";

// The sounds as the host plays them, recorded: the test build takes its audio output from
// NUVIK_AUDIO_SINK, here raw samples appended to one file, so the test reads what was heard.
const ALICE = 1;
const BOB = 2;

// The 16-bit stereo 48 kHz samples of a WAV file's "data" chunk, as bytes.
function samplesOf(file: string): Buffer {
  const wav = readFileSync(join(repoRoot, "assets/sounds", file));
  for (let at = 12; at + 8 <= wav.length;) {
    const size = wav.readUInt32LE(at + 4);
    if (wav.toString("latin1", at, at + 4) === "data") return wav.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file} has no samples`);
}

const peakOf = (samples: Buffer) => {
  let peak = 0;
  for (let i = 0; i + 1 < samples.length; i += 2)
    peak = Math.max(peak, Math.abs(samples.readInt16LE(i)));
  return peak;
};

describe("the sounds of the real program", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let bob: Peer;
  let recording: string;
  const recorded = () => (existsSync(recording) ? readFileSync(recording) : Buffer.alloc(0));

  beforeAll(async () => {
    const home = makeHome("sounds-alice");
    recording = join(home.root, "heard.raw");
    client = await startClient({
      display: running.display,
      home,
      env: {
        NUVIK_AUDIO_SINK: `audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! filesink append=true location=${recording}`,
      },
    });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, running.service, ALICE);
    await client.browser.$("button*=Bob Brown").waitForExist();
    bob = await connectPeer(running.service, BOB);
  });

  afterAll(async () => {
    await bob?.close();
    await client?.stop();
  });

  // Waits for the sound started by `cause` and gives the samples it added to the recording.
  async function heardAfter(cause: () => void, expectedBytes: number): Promise<Buffer> {
    // The pages' muted trials stop at once; what they wrote is silence.
    const before = recorded().length;
    cause();
    await waitFor("the sound to be recorded", () =>
      existsSync(recording) && statSync(recording).size >= before + expectedBytes
        ? true
        : undefined,
    );
    return recorded().subarray(before);
  }

  it("plays the new-message sound, sample for sample, for a message that arrives", async () => {
    const expected = samplesOf("new_msg.wav");
    const heard = await heardAfter(
      () => running.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "hi" }),
      expected.length,
    );
    expect(heard.length).toBe(expected.length);
    expect(heard.equals(expected)).toBe(true);
    expect(peakOf(heard)).toBeGreaterThan(5_000);
  });

  it("plays the nudge sound for a nudge", async () => {
    const expected = samplesOf("hello.wav");
    const heard = await heardAfter(() => bob.send("NUDGE", { toUserId: ALICE }), expected.length);
    expect(heard.length).toBe(expected.length);
    expect(heard.equals(expected)).toBe(true);
  });

  it("lets two sounds close together both be heard", async () => {
    const message = samplesOf("new_msg.wav");
    const nudge = samplesOf("hello.wav");
    const heard = await heardAfter(() => {
      bob.send("NUDGE", { toUserId: ALICE });
      running.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "and" });
    }, message.length + nudge.length);
    expect(heard.length).toBe(message.length + nudge.length);
    expect(peakOf(heard)).toBeGreaterThan(5_000);
  });
});
