// What a benchmark script runs in: a display, and the stand-in service for those that need it.
// Both are started before its work and stopped after it, with every process the work left
// running, whether it ended or failed.
import { type Display, startDisplay } from "../../tests/e2e/harness/display";
import { stopAll } from "../../tests/e2e/harness/processes";
import { type StandIn, startStandIn } from "../../tests/e2e/harness/service";

export interface ServiceAndDisplay {
  service: StandIn;
  display: Display;
}

export async function withDisplay<T>(work: (display: Display) => Promise<T>): Promise<T> {
  const display = await startDisplay();
  try {
    return await work(display);
  } finally {
    await display.stop();
    await stopAll();
  }
}

// The service waits for its port while another run holds it.
export async function withServiceAndDisplays<T>(
  count: number,
  work: (service: StandIn, displays: Display[]) => Promise<T>,
): Promise<T> {
  const service = await startStandIn({ waitForPortMs: 600_000 });
  const displays: Display[] = [];
  try {
    for (let i = 0; i < count; i += 1) displays.push(await startDisplay());
    return await work(service, displays);
  } finally {
    for (const display of displays) await display.stop();
    await service.stop();
    await stopAll();
  }
}

export async function withServiceAndDisplay<T>(
  work: (world: ServiceAndDisplay) => Promise<T>,
): Promise<T> {
  return withServiceAndDisplays(1, (service, [display]) => {
    if (display === undefined) throw new Error("no display");
    return work({ service, display });
  });
}
