// One running instance of the real client, driven through WebKitWebDriver. Each instance has its
// own HOME and XDG folders; a restart reuses them.
import { mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { remote } from "webdriverio";

import type { Display } from "./display";
import { clientBinary, launcher, runsDir } from "./paths";
import { freePort } from "./ports";
import {
  captureOutput,
  isAlive,
  killPid,
  killProcessesOfHome,
  startProcess,
  stopProcess,
} from "./processes";
import { sleep, WAIT_MS, waitFor } from "./wait";

// How long a client may take to end once its session is gone, before it is killed.
const EXIT_GRACE_MS = 15_000;

export interface ClientHome {
  root: string;
  dataHome: string;
  configHome: string;
  cacheHome: string;
}

export function makeHome(name = "client"): ClientHome {
  mkdirSync(runsDir, { recursive: true });
  const root = mkdtempSync(join(runsDir, `${name}-`));
  const home = {
    root,
    dataHome: join(root, ".local/share"),
    configHome: join(root, ".config"),
    cacheHome: join(root, ".cache"),
  };
  for (const dir of [home.dataHome, home.configHome, home.cacheHome, join(root, "run")]) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  }
  return home;
}

export interface ClientOptions {
  display: Display;
  home?: ClientHome;
  env?: Record<string, string>;
  // Another program to drive in the client's place (benchmarks use the bare web view).
  program?: { binary: string; args: string[] };
}

export interface Client {
  browser: WebdriverIO.Browser;
  home: ClientHome;
  pid: number;
  startedAtMs: number; // epoch time at which the launcher started the client
  env: NodeJS.ProcessEnv;
  output(): string;
  exitCode(): number | undefined;
  waitForExit(timeoutMs?: number): Promise<number>;
  stop(): Promise<void>;
}

export async function startClient(options: ClientOptions): Promise<Client> {
  const home = options.home ?? makeHome();
  const state = mkdtempSync(join(home.root, "state-"));
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    DISPLAY: options.display.name,
    HOME: home.root,
    XDG_DATA_HOME: home.dataHome,
    XDG_CONFIG_HOME: home.configHome,
    XDG_CACHE_HOME: home.cacheHome,
    XDG_RUNTIME_DIR: join(home.root, "run"),
    NO_AT_BRIDGE: "1",
    WEBKIT_DISABLE_DMABUF_RENDERER: "1",
    // Sounds play in real time into nothing, unless a test records them. The system's default
    // output here ends in a probe of JACK, and a client killed during that probe leaves JACK's
    // shared database locked: every later program that probes JACK on the machine hangs.
    NUVIK_AUDIO_SINK: "fakesink sync=true",
    ...options.env,
  };
  const port = await freePort();
  const driver = startProcess("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env });
  const output = captureOutput(driver);
  await waitFor("WebKitWebDriver to listen", async () => {
    const response = await fetch(`http://127.0.0.1:${port}/status`);
    return response.ok ? true : undefined;
  });

  let browser: WebdriverIO.Browser;
  try {
    browser = await remote({
      hostname: "127.0.0.1",
      port,
      path: "/",
      logLevel: "error",
      connectionRetryCount: 0,
      waitforTimeout: WAIT_MS,
      capabilities: {
        "webkitgtk:browserOptions": {
          binary: launcher,
          args: [
            state,
            ...(options.program
              ? [options.program.binary, ...options.program.args]
              : [clientBinary]),
          ],
        },
      } as WebdriverIO.Capabilities,
    });
  } catch (error) {
    await stopProcess(driver);
    throw new Error(`the client did not start: ${String(error)}\n${output()}`, { cause: error });
  }
  // A page's own script may wait as long as a test does.
  await browser.setTimeout({ script: WAIT_MS });
  const pid = Number(await waitFor("the client's pid", () => readText(join(state, "pid"))));
  const startedAtMs = Number(readText(join(state, "started"))) / 1e6;

  const exitCode = () => {
    const text = readText(join(state, "rc"));
    return text === undefined ? undefined : Number(text);
  };
  return {
    browser,
    home,
    pid,
    startedAtMs,
    env,
    output,
    exitCode,
    waitForExit: (timeoutMs = WAIT_MS) => waitFor("the client to exit", exitCode, timeoutMs),
    async stop() {
      if (isAlive(pid)) {
        await Promise.race([browser.deleteSession().catch(() => undefined), sleep(5_000)]);
      }
      await waitFor(
        "the client to exit",
        () => (isAlive(pid) ? undefined : true),
        EXIT_GRACE_MS,
      ).catch(() => killPid(pid));
      await stopProcess(driver);
      // The client's session bus and what it started outlive a client that was killed.
      killProcessesOfHome(home.root);
    },
  };
}

function readText(path: string): string | undefined {
  try {
    const text = readFileSync(path, "utf8").trim();
    return text === "" ? undefined : text;
  } catch {
    return undefined;
  }
}
