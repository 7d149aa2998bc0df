// The product's own settings save with 10,000 cached messages: a message received by the
// signed-in main window saves the whole settings file at once (with the message kept). The
// settings are the ones the client wrote, with the cached messages added while it was stopped;
// then messages arrive a second apart, and a script run at the page's start (NUVIK_PAGE_PROBE,
// test builds) notes, in the page, when each frame arrived and when the host answered the write
// of settings.json that followed it. Run with `bench/run.sh` (not a test).
import { readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { addUser, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";

const CACHED = Number(process.env.CACHED ?? 10_000);
const SAVES = Number(process.env.SAVES ?? 20);
const APART_MS = 1_000;

interface Save {
  frameAt: number;
  writeAt: number;
  answeredAt: number;
  characters: number;
}

// At the page's start: each "MSG_RECV" frame's arrival, and the settings write that follows it
// (its host call and the answer), as window.benchSaves.
function savesProbe() {
  const page = window as unknown as { benchSaves: Save[] };
  page.benchSaves = [];
  let frameAt: number | undefined;
  const Socket = window.WebSocket;
  window.WebSocket = class extends Socket {
    constructor(...args: ConstructorParameters<typeof WebSocket>) {
      super(...args);
      this.addEventListener("message", (event: MessageEvent) => {
        if (typeof event.data === "string" && event.data.includes('"MSG_RECV"')) {
          frameAt = performance.now();
        }
      });
    }
  };
  const handler = Object.getPrototypeOf(
    (window as unknown as { webkit: { messageHandlers: { nuvik: object } } }).webkit.messageHandlers
      .nuvik,
  ) as { postMessage(message: unknown): Promise<unknown> };
  const post = handler.postMessage;
  handler.postMessage = function (this: unknown, message: unknown) {
    const { op, args } = message as { op?: string; args?: { path?: string; text?: string } };
    const answer = post.call(this, message);
    if (op === "fs.write_text_file" && args?.path?.endsWith("settings.json") && frameAt) {
      const save = {
        frameAt,
        writeAt: performance.now(),
        answeredAt: 0,
        characters: args.text?.length ?? 0,
      };
      frameAt = undefined;
      void answer.finally(() => {
        save.answeredAt = performance.now();
        page.benchSaves.push(save);
      });
    }
    return answer;
  };
}

function writeSavesProbe(): string {
  const path = join(tmpdir(), `nuvik-saves-probe-${String(process.pid)}.js`);
  writeFileSync(path, `(() => { const __name = (f) => f; (${savesProbe.toString()})(); })();`);
  return path;
}

// The settings file the client wrote, as the host names it.
function settingsPath(browser: WebdriverIO.Browser): Promise<string> {
  return browser.executeAsync((done: (path: string) => void) => {
    const bridge = (
      window as unknown as { __nuvik: { invoke(op: string, args?: unknown): Promise<unknown> } }
    ).__nuvik;
    void (async () => {
      const base = String(await bridge.invoke("path.app_data_dir", {}));
      const dir = String(await bridge.invoke("path.join", { segments: [base, "Nuvik"] }));
      done(String(await bridge.invoke("path.join", { segments: [dir, "settings.json"] })));
    })();
  });
}

const saves: Save[] = [];
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Settings Owner");
  const buddy = addUser(service, "Settings Buddy");
  service.control.linkBuddies(me, buddy);
  const first = await startSignedIn(display, service, me);
  await first.browser.$(`button[data-buddy-row="${buddy}"]`).waitForExist({ timeout: 60_000 });
  const file = await settingsPath(first.browser);
  await first.stop();

  const settings = JSON.parse(readFileSync(file, "utf8")) as { profile: Record<string, unknown> };
  const now = Date.now();
  settings.profile.cachedMessages = {
    [String(buddy)]: Array.from({ length: CACHED }, (_, i) => ({
      body: `cached message number ${i}, a line of ordinary length`,
      ts: now - (CACHED - i) * 1000,
    })),
  };
  writeFileSync(file, JSON.stringify(settings, null, 2));

  const client = await startSignedIn(display, service, me, {
    home: first.home,
    env: { NUVIK_PAGE_PROBE: writeSavesProbe() },
  });
  const { browser } = client;
  await browser.$(`button[data-buddy-row="${buddy}"]`).waitForExist({ timeout: 60_000 });
  await sleep(2_000);
  for (let i = 0; i < SAVES; i += 1) {
    service.control.sendMessage({ fromUserId: buddy, toUserId: me, body: `save ${i}` });
    await sleep(APART_MS);
  }
  const read = () =>
    browser.execute(() => (window as unknown as { benchSaves: Save[] }).benchSaves);
  saves.push(
    ...(await waitFor("the saves", async () => {
      const noted = await read();
      return noted.length >= SAVES ? noted : undefined;
    })),
  );
  await client.stop();
});

const counted = saves.slice(1);
const total = summarize(counted.map((s) => s.answeredAt - s.frameAt));
console.log(
  `settings file: ${saves.at(-1)?.characters ?? 0} characters with ${CACHED} cached messages`,
);
console.log(`frame to the settings written: ${spread(total)}`);
console.log(
  `  of which the frame's handling and the text, to the write's call: ${spread(summarize(counted.map((s) => s.writeAt - s.frameAt)))}`,
);
console.log(
  `  of which the host's write, to its answer: ${spread(summarize(counted.map((s) => s.answeredAt - s.writeAt)))}`,
);
report({
  name: `Scale: a received message's settings save with ${CACHED} cached messages (the product's save, frame to file written)`,
  ours: total.median,
  unit: "ms",
  target: "≤ 50 ms",
  note: `median of ${total.n}; p95 ${total.p95.toFixed(1)} ms`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
