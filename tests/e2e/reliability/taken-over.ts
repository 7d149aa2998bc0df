// What the tests of a taken-over page run inside one of the client's windows: scripts that call
// the page's bridge as the page's own code could, and the one client they run in, signed in as
// Alice with Bob and Carol connected.
import { join } from "node:path";

import type { HostAnswer } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import type { ServiceAndDisplay } from "../harness/fixture";
import { inWindow } from "../harness/windows";
import { connectPeer, type Peer } from "./peer";
import { signInWithToken } from "./support";

export const ALICE = 1;
export const BOB = 2;
export const CAROL = 3;

export interface SignedIn {
  client: Client;
  bob: Peer;
  carol: Peer;
  // The raw samples of every sound the host played, appended to this file.
  recording: string;
  // Drives the window with that label, once it is open.
  to(label: string): Promise<WebdriverIO.Browser>;
  // Opens the buddy's chat window with a click in the buddy list and waits until it listens.
  openChatWith(name: string, label: string): Promise<WebdriverIO.Browser>;
  stop(): Promise<void>;
}

export async function startSignedIn(
  running: ServiceAndDisplay,
  name: string,
  prepare: (home: ReturnType<typeof makeHome>) => void = () => undefined,
): Promise<SignedIn> {
  const home = makeHome(name);
  prepare(home);
  const recording = join(home.root, "heard.raw");
  const client = await startClient({
    display: running.display,
    home,
    env: {
      NUVIK_AUDIO_SINK: `audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! filesink append=true location=${recording}`,
    },
  });
  await client.browser.$("main[data-view]").waitForExist();
  await signInWithToken(client, running.service, ALICE);
  await client.browser.$("button*=Carol Clark").waitForExist();
  const bob = await connectPeer(running.service, BOB);
  const carol = await connectPeer(running.service, CAROL);
  const to = (label: string) => inWindow(client.browser, label);
  return {
    client,
    bob,
    carol,
    recording,
    to,
    async openChatWith(buddy, label) {
      const main = await to("main");
      await main.$(`button*=${buddy}`).click();
      const chat = await to(label);
      await chat.$("main[data-listening=true]").waitForExist();
      return chat;
    },
    async stop() {
      await bob.close();
      await carol.close();
      await client.stop();
    },
  };
}

// The same call `count` times at once from the window the browser is in; the answers in order.
export async function invokeMany(
  browser: WebdriverIO.Browser,
  op: string,
  argsOf: (i: number) => Record<string, unknown>,
  count: number,
): Promise<HostAnswer[]> {
  const calls = Array.from({ length: count }, (_, i) => argsOf(i));
  return browser.executeAsync(
    (name: string, all: Record<string, unknown>[], done: (answers: HostAnswer[]) => void) => {
      const bridge = (
        window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
      ).__nuvik;
      void Promise.all(
        all.map((args) =>
          bridge.invoke(name, args).then(
            (value): HostAnswer => ({ ok: true, value: value ?? null }),
            (error: unknown): HostAnswer => ({
              ok: false,
              reason: String((error as Error)?.message ?? error),
            }),
          ),
        ),
      ).then(done);
    },
    op,
    calls,
  );
}

// Types into the window's text field as input events, one character at a time.
export async function typeIn(browser: WebdriverIO.Browser, selector: string, text: string) {
  await browser.executeAsync(
    (field: string, typed: string, done: () => void) => {
      const area = document.querySelector<HTMLTextAreaElement | HTMLInputElement>(field);
      if (!area) throw new Error(`no ${field}`);
      const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(area), "value")?.set;
      area.focus();
      let index = 0;
      const next = () => {
        if (index === typed.length) return done();
        index += 1;
        setValue?.call(area, area.value + typed.charAt(index - 1));
        area.dispatchEvent(new Event("input", { bubbles: true }));
        setTimeout(next, 20);
      };
      next();
    },
    selector,
    text,
  );
}

// The start-group-chat window, opened from the main window's header as the user does.
export async function openPicker(signedIn: SignedIn): Promise<WebdriverIO.Browser> {
  const main = await signedIn.to("main");
  await main.$('button[aria-label="Start group chat"]').click();
  const picker = await signedIn.to("start-group-chat");
  await picker.$(`label[data-user-id="${BOB}"]`).waitForExist();
  return picker;
}
