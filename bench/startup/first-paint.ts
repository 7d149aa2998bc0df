// Process start to the first paint of the sign-in screen: the client against the bare web view
// (bench/floor) loading the same page shell and scripts, in alternating cold starts.
// Run with `bench/run.sh` (not a test).
import { dirname, resolve } from "node:path";

import { startClient } from "../../tests/e2e/harness/client";
import { startDisplay } from "../../tests/e2e/harness/display";
import { clientBinary } from "../../tests/e2e/harness/paths";
import { stopAll } from "../../tests/e2e/harness/processes";
import { waitFor } from "../../tests/e2e/harness/wait";

const runs = Number(process.env.RUNS ?? 15);
const build = dirname(clientBinary);
const floor = { binary: resolve(build, "bench/floor/nuvik-floor"), args: [resolve(build, "dist")] };

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)] ?? NaN;
};

async function firstPaint(display: Awaited<ReturnType<typeof startDisplay>>, bare: boolean) {
  const client = await startClient({ display, ...(bare ? { program: floor } : {}) });
  try {
    // The driver hands back null for "not yet".
    const paintedAt = await waitFor(
      "the first paint",
      async () =>
        (await client.browser.execute(() => {
          const paint = performance.getEntriesByName("first-contentful-paint")[0];
          return paint ? performance.timeOrigin + paint.startTime : null;
        })) ?? undefined,
    );
    return paintedAt - client.startedAtMs;
  } finally {
    await client.stop();
  }
}

const display = await startDisplay();
const ours: number[] = [];
const bare: number[] = [];
try {
  for (let run = 0; run < runs; run += 1) {
    ours.push(await firstPaint(display, false));
    bare.push(await firstPaint(display, true));
  }
} finally {
  await display.stop();
  await stopAll();
}
const [a, b] = [median(ours), median(bare)];
console.log(
  `start to first paint, median of ${runs}: client ${a.toFixed(0)} ms, floor ${b.toFixed(0)} ms, ratio ${(a / b).toFixed(2)}`,
);
