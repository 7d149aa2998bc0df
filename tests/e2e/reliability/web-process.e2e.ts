import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";

import { afterAll, describe, expect, it } from "vitest";

import { type Client, type ClientHome, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { processTree } from "../harness/memory";
import { sleep, WAIT_MS, waitFor } from "../harness/wait";
import { X11 } from "../harness/x11";
import { connectPeer, type Peer } from "./peer";
import { readDayFiles, readSettings, setNowPlaying, signInWithToken } from "./support";

// The process that runs the client's pages killed from outside while a chat window is open and
// messages arrive: the client notices, the main window comes back signed in, and nothing that
// was on disk or acknowledged is lost.
const ALICE = 1;
const BOB = 2;
const CHAT_TITLE = "Chat \u2013 Bob Brown";

function webProcesses(client: Client): number[] {
  return processTree(client.pid).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "WebKitWebProces";
    } catch {
      return false;
    }
  });
}

// Ends a process the way it ends by itself: a real fault (a jump to address 0), or a SIGKILL. (A
// SIGSEGV sent with kill() is no fault: the script engine's own handler takes it and goes on.)
type Ending = "SIGKILL" | "segfault";
function end(pid: number, how: Ending): void {
  if (how === "SIGKILL") {
    process.kill(pid, "SIGKILL");
    return;
  }
  execFileSync("gdb", ["-p", String(pid), "-batch", "-nx", "-ex", "set $pc = 0", "-ex", "detach"], {
    stdio: "ignore",
    timeout: WAIT_MS,
  });
}

const recordIds = (home: ClientHome) =>
  new Set(readDayFiles(home, ALICE).flatMap((file) => (file.records ?? []).map((r) => r.id)));

describe("the pages' process ended from outside", () => {
  const running = sharedServiceAndDisplay();
  const x11 = () => new X11(running.display.name);
  const service = () => running.service;
  const peers: Peer[] = [];
  const clients: Client[] = [];

  afterAll(async () => {
    await Promise.all(peers.map((peer) => peer.close()));
    for (const client of clients) await client.stop();
  });

  // The automation session ends with the process of the page it drives, so from the kill on the
  // test watches the client from outside: its windows, its connection and its files.
  it.each(["SIGKILL", "segfault"] as const satisfies Ending[])(
    "comes back signed in after a %s, keeps every message and setting, and ends with 0",
    async (ending) => {
      for (const earlier of clients.splice(0)) await earlier.stop();
      const home = makeHome(`web-process-${ending}`);
      const client = await startClient({ display: running.display, home });
      clients.push(client);
      await client.browser.$("main[data-view]").waitForExist();
      await signInWithToken(client, service(), ALICE);
      const bob = await connectPeer(service(), BOB);
      peers.push(bob);
      const presenceOfAlice = () =>
        bob
          .frames("PRESENCE_UPDATE")
          .filter((frame) => frame.data.userId === ALICE)
          .map((frame) => frame.data.state);
      await client.browser.$("button*=Bob Brown").click();
      await waitFor(
        "the chat window",
        async () => (await x11().windowsOf(client.pid, CHAT_TITLE))[0],
      );

      let streaming = true;
      let sent = 0;
      const stream = (async () => {
        while (streaming) {
          service().control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: `m${sent}` });
          sent += 1;
          await sleep(60 + Math.random() * 120);
        }
      })();
      const nowPlaying = `before the ${ending}`;
      await setNowPlaying(client.browser, nowPlaying);
      await waitFor("the setting on disk", () =>
        readSettings(home)?.value?.profile?.nowPlayingText === nowPlaying ? true : undefined,
      );
      await sleep(1_000);

      const settingsBefore = readSettings(home)?.value;
      const onDiskBefore = recordIds(home);
      const socketBefore = service().control.sockets({ userId: ALICE })[0]?.socketId;
      const presenceBefore = presenceOfAlice().length;
      const pids = webProcesses(client);
      expect(pids.length).toBeGreaterThan(0);
      for (const pid of pids) end(pid, ending);
      // Timed from the end of the kill: gdb takes its time on a busy machine. The time is a
      // figure, not a limit; the host's own recovery delays have unit tests.
      const killedAt = Date.now();

      // Back: a new realtime connection from the main window, signed in with the stored token,
      // and Bob sees Alice online again.
      await waitFor("alice's new realtime connection", () =>
        service()
          .control.sockets({ userId: ALICE })
          .some((socket) => socket.socketId !== socketBefore)
          ? true
          : undefined,
      );
      await waitFor("bob to see alice online again", () =>
        presenceOfAlice().slice(presenceBefore).includes("online") ? true : undefined,
      );
      const recoveredMs = Date.now() - killedAt;
      console.log(`${ending}: signed in again ${recoveredMs} ms after the kill`);
      expect(presenceOfAlice().slice(presenceBefore)).toContain("offline");
      expect(client.output()).toMatch(
        /the pages' process crashed; loading again: main; closing: chat-2/,
      );
      expect(await x11().windowsOf(client.pid, CHAT_TITLE)).toEqual([]);
      expect(webProcesses(client).some((pid) => !pids.includes(pid))).toBe(true);

      // The page works: what arrives now is stored and acknowledged, and so is everything the
      // service sent again because the old page had not acknowledged it.
      streaming = false;
      await stream;
      const late = service().control.sendMessage({
        fromUserId: BOB,
        toUserId: ALICE,
        body: "late",
      });
      await waitFor("every message to be acknowledged", () =>
        service()
          .control.messages({ userId: ALICE })
          .every((message) => message.toUserId !== ALICE || message.ackedAt !== null)
          ? true
          : undefined,
      );
      const onDisk = recordIds(home);
      expect(onDisk.has(late.msgId)).toBe(true);
      for (const id of onDiskBefore) expect(onDisk.has(id), id).toBe(true);
      for (const message of service().control.messages({ userId: ALICE })) {
        if (message.toUserId === ALICE) expect(onDisk.has(message.msgId), message.msgId).toBe(true);
      }
      const settingsAfter = readSettings(home)?.value;
      expect(settingsAfter).toBeDefined();
      expect(settingsAfter?.profile?.nowPlayingText).toBe(nowPlaying);
      // Unread counts and cached messages go on counting what arrives while no chat window is
      // open; everything else is as it was.
      const kept = (settings: typeof settingsAfter) => {
        const profile = { ...settings?.profile };
        delete profile.unreadCounts;
        delete profile.cachedMessages;
        return { ...settings, profile };
      };
      expect(kept(settingsAfter)).toEqual(kept(settingsBefore));
      expect(sent).toBeGreaterThan(5);

      // The main window closes by its frame and the program ends well.
      const main = await waitFor(
        "the main window",
        async () => (await x11().windowsOf(client.pid, "Nuvik"))[0],
      );
      await x11().command("wmctrl", ["-i", "-c", main]);
      expect(await client.waitForExit()).toBe(0);
    },
  );
});
