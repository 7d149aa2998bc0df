// A virtual X display with a window manager, so windows get focus, sizes and urgency as on a
// desktop.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

import { captureOutput, startProcess, stopProcess } from "./processes";
import { waitFor } from "./wait";

const run = promisify(execFile);

export interface Display {
  name: string;
  stop(): Promise<void>;
}

export async function startDisplay(): Promise<Display> {
  const xvfb = startProcess(
    "Xvfb",
    ["-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
    {
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  const xvfbOutput = captureOutput(xvfb);
  const number = await waitFor("Xvfb to report its display", () => {
    const match = /^(\d+)\s*$/m.exec(xvfbOutput());
    return match?.[1];
  });
  const name = `:${number}`;
  const env = { ...process.env, DISPLAY: name };
  let openbox = startProcess("openbox", ["--sm-disable"], { env });
  let openboxOutput = captureOutput(openbox);
  await waitFor("openbox to manage the display", async () => {
    // On a busy machine openbox has been seen to give up at its start: it is started again.
    if (openbox.exitCode !== null || openbox.signalCode !== null) {
      console.warn(`openbox ended at its start, started again: ${openboxOutput()}`);
      openbox = startProcess("openbox", ["--sm-disable"], { env });
      openboxOutput = captureOutput(openbox);
      return undefined;
    }
    const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env });
    return /window id #/.test(stdout) ? true : undefined;
  });
  return {
    name,
    async stop() {
      await stopProcess(openbox);
      await stopProcess(xvfb);
    },
  };
}
