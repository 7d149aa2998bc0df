// The one way tests and benchmarks start the stand-in service: inside their own process, with what
// it logs kept for a failure message instead of printed.
import {
  DEFAULT_PORT,
  type RunningService,
  type ServiceOptions,
  startService,
} from "../../service";
import { sleep } from "./wait";

export interface StandIn extends RunningService {
  // The last 200 lines the service logged.
  log(): string;
}

export interface StandInOptions extends Omit<ServiceOptions, "log"> {
  // The port the client under test was built for unless given; 0 picks a free one.
  port?: number;
  // While another run holds the port, how long to wait for it (default two minutes).
  waitForPortMs?: number;
}

// The port the client under test was built for: 8790 unless NUVIK_STANDIN_PORT names another
// (a build configured with other service addresses, so that runs can go side by side).
export const CLIENT_STANDIN_PORT = Number(process.env.NUVIK_STANDIN_PORT ?? DEFAULT_PORT);

// Only one run at a time may hold a port: while another has it, this waits.
export async function startStandIn(options: StandInOptions = {}): Promise<StandIn> {
  const { waitForPortMs = 120_000, ...serviceOptions } = options;
  const lines: string[] = [];
  const deadline = Date.now() + waitForPortMs;
  for (;;) {
    try {
      const service = await startService({
        port: CLIENT_STANDIN_PORT,
        ...serviceOptions,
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
