// The host killed with SIGKILL at random points while messages arrive and settings change. After
// every kill the files on disk are read before the next start: settings.json and every day file
// must be whole, and every message the client acknowledged must be in a day file. Losses are
// counted by how long before the kill the acknowledgement came.
import { type Client, type ClientHome, makeHome, startClient } from "../harness/client";
import type { Display } from "../harness/display";
import { isAlive, killPid } from "../harness/processes";
import type { StandIn } from "../harness/service";
import { sleep, waitFor } from "../harness/wait";
import {
  emitToMain,
  openSenderWindow,
  leftoverTemporaries,
  readDayFiles,
  readSettings,
  setNowPlaying,
  signInWithToken,
  waitForSocket,
} from "./support";

// The history's write delay: what was received this close to the kill may be lost.
export const WRITE_DELAY_MS = 250;
// A write that had begun at the kill may also be lost: the allowance for its duration.
export const WRITE_UNDER_WAY_MS = 250;

export interface Loss {
  kill: number;
  msgId: string;
  ageMs: number; // from the acknowledgement to the kill
}

export interface CrashFigures {
  kills: number;
  sent: number;
  acknowledged: number;
  // Lost and acknowledged less than WRITE_DELAY_MS before the kill.
  lostInWindow: Loss[];
  // Lost, acknowledged earlier than that but while a write may have been under way.
  lostWhileWriting: Loss[];
  // Lost and acknowledged earlier still: a fault.
  lostOutsideWindow: Loss[];
  // Files that were not whole after a kill, and records that were on disk and went away.
  brokenFiles: string[];
  vanished: string[];
  settingsChecks: number;
  dayFileChecks: number;
  temporariesLeft: number;
  signedOutAfterRestart: number;
  durationMs: number;
}

export interface CrashOptions {
  display: Display;
  service: StandIn;
  kills: number;
  // The kill comes this long after the stream starts: uniformly in [min, max].
  killAfterMs?: [number, number];
  log?: (line: string) => void;
}

const ME = 1;
const random = (min: number, max: number) => min + Math.random() * (max - min);

async function startSignedIn(
  options: CrashOptions,
  home: ClientHome,
): Promise<{ client: Client; signedOut: boolean }> {
  const { service, display } = options;
  const client = await startClient({ display, home });
  await client.browser.$("main[data-view]").waitForExist();
  // The view may still be the start-up's; it settles on one of the two.
  const view = await waitFor("the signed-in view or the sign-in screen", async () => {
    const found = await client.browser.$("main[data-view]").getAttribute("data-view");
    if (found === "LoginScreen") return found;
    return service.control.sockets({ userId: ME }).length > 0 ? "signed in" : undefined;
  });
  const signedOut = view === "LoginScreen";
  if (signedOut) await signInWithToken(client, service, ME);
  await waitForSocket(service, ME);
  return { client, signedOut };
}

// Everything the service still holds for the client unacknowledged, acknowledged now.
async function settleDeliveries(service: StandIn): Promise<void> {
  await waitFor("the messages sent again after HELLO to be acknowledged", () =>
    service.control
      .messages({ userId: ME })
      .every((message) => message.toUserId !== ME || message.ackedAt !== null)
      ? true
      : undefined,
  );
}

export async function runCrashLoop(options: CrashOptions): Promise<CrashFigures> {
  const { service, log = () => undefined } = options;
  const [killMin, killMax] = options.killAfterMs ?? [300, 3_000];
  const began = Date.now();
  const home = makeHome("crash-alice");
  const figures: CrashFigures = {
    kills: 0,
    sent: 0,
    acknowledged: 0,
    lostInWindow: [],
    lostWhileWriting: [],
    lostOutsideWindow: [],
    brokenFiles: [],
    vanished: [],
    settingsChecks: 0,
    dayFileChecks: 0,
    temporariesLeft: 0,
    signedOutAfterRestart: 0,
    durationMs: 0,
  };
  const nowPlayingValues = new Set<string>([""]);
  const onDisk = new Set<string>();

  for (let round = 0; round < options.kills; round += 1) {
    const { client, signedOut } = await startSignedIn(options, home);
    if (signedOut && round > 0) figures.signedOutAfterRestart += 1;
    const lifeStart = Date.now();
    await settleDeliveries(service);
    const { browser } = client;
    // Each round's messages come from a sender of its own, so that no day file reaches its cap.
    const sender = service.control.addUser({
      email: `crash-sender-${round}-${Date.now()}@example.com`,
      password: "password",
      displayName: `Sender ${round}`,
    }).userId;

    let streaming = true;
    const stream = (async () => {
      for (let i = 0; streaming; i += 1) {
        service.control.sendMessage({ fromUserId: sender, toUserId: ME, body: `r${round} m${i}` });
        figures.sent += 1;
        await sleep(random(10, 60));
      }
    })();
    // Settings changes beside the messages: read marks and emptied caches (written at once),
    // sent from a window with the sender's chat label, and the "now playing" line (written after
    // its own delay).
    const main = await browser.getWindowHandle();
    const senderWindow = await openSenderWindow(client, sender);
    const changes = (async () => {
      for (let i = 0; streaming; i += 1) {
        const value = `playing ${round}.${i}`;
        nowPlayingValues.add(value);
        try {
          await setNowPlaying(browser, value);
          await browser.switchToWindow(senderWindow);
          await Promise.all([
            emitToMain(browser, "chat:read", { buddyUserId: sender }),
            emitToMain(browser, "clearCachedMessages", { buddyUserId: sender }),
          ]);
          await browser.switchToWindow(main);
        } catch {
          // the client was killed meanwhile
        }
        await sleep(random(50, 250));
      }
    })();

    await sleep(random(killMin, killMax));
    const killedAt = Date.now();
    killPid(client.pid, "SIGKILL");
    streaming = false;
    await waitFor("the killed client to be gone", () => (isAlive(client.pid) ? undefined : true));
    figures.kills += 1;
    await Promise.all([stream, changes]);

    // The files as the kill left them.
    const settings = readSettings(home);
    figures.settingsChecks += 1;
    if (!settings?.value) figures.brokenFiles.push(`kill ${round}: settings.json`);
    else {
      const playing = settings.value.profile?.nowPlayingText;
      if (typeof playing !== "string" || !nowPlayingValues.has(playing)) {
        figures.brokenFiles.push(`kill ${round}: settings.json nowPlayingText ${String(playing)}`);
      }
    }
    const ids = new Set<string>();
    for (const file of readDayFiles(home, ME)) {
      figures.dayFileChecks += 1;
      if (!file.records) figures.brokenFiles.push(`kill ${round}: ${file.path}`);
      for (const record of file.records ?? []) ids.add(record.id);
    }
    for (const id of onDisk) if (!ids.has(id)) figures.vanished.push(`kill ${round}: ${id}`);
    for (const id of ids) onDisk.add(id);

    const acks = new Map<string, number>();
    for (const ack of service.control.acks({ userId: ME })) {
      if (ack.valid && ack.atMs >= lifeStart && !acks.has(ack.msgId)) acks.set(ack.msgId, ack.atMs);
    }
    figures.acknowledged += acks.size;
    let lostNow = 0;
    for (const [msgId, atMs] of acks) {
      if (ids.has(msgId)) continue;
      lostNow += 1;
      const loss = { kill: round, msgId, ageMs: killedAt - atMs };
      if (loss.ageMs < WRITE_DELAY_MS) figures.lostInWindow.push(loss);
      else if (loss.ageMs < WRITE_DELAY_MS + WRITE_UNDER_WAY_MS)
        figures.lostWhileWriting.push(loss);
      else figures.lostOutsideWindow.push(loss);
    }
    figures.temporariesLeft = leftoverTemporaries(home).length;
    log(
      `kill ${round + 1}/${options.kills}: ${acks.size} acknowledged, ${lostNow} lost, ` +
        `${ids.size} on disk, ${figures.temporariesLeft} temporaries`,
    );
    await client.stop();
  }
  figures.durationMs = Date.now() - began;
  return figures;
}
