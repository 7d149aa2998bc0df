// The stand-in service inside the test process, on the port the test build of the client talks to.
import { DEFAULT_PORT, type RunningService, startService } from "../../service";
import { sleep } from "./wait";

export interface StandIn extends RunningService {
  // What the service logged, for the failure message of a test.
  log(): string;
}

// The port the client under test was built for: 8790 unless NUVIK_STANDIN_PORT names another
// (a build configured with other service addresses, so that runs can go side by side).
const standInPort = Number(process.env.NUVIK_STANDIN_PORT ?? DEFAULT_PORT);

// Only one run at a time may hold the port: while another has it, this waits.
export async function startStandIn(waitForPortMs = 120_000): Promise<StandIn> {
  const lines: string[] = [];
  const deadline = Date.now() + waitForPortMs;
  for (;;) {
    try {
      const service = await startService({
        port: standInPort,
        log: (line) => lines.push(line),
      });
      return { ...service, log: () => lines.slice(-200).join("\n") };
    } catch (error) {
      const busy = (error as NodeJS.ErrnoException).code === "EADDRINUSE";
      if (!busy || Date.now() > deadline) throw error;
      await sleep(1_000);
    }
  }
}
