// Process start to the main page's first paint, over repeated cold starts of the real client.
// Prints the median and the spread; run with `bench/run.sh` (not a test).
import { startClient } from "../../tests/e2e/harness/client";
import { startDisplay } from "../../tests/e2e/harness/display";
import { stopAll } from "../../tests/e2e/harness/processes";
import { waitFor } from "../../tests/e2e/harness/wait";

const runs = Number(process.env.RUNS ?? 15);

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))] ?? NaN;
}

const display = await startDisplay();
const samples: number[] = [];
try {
  for (let run = 0; run < runs; run += 1) {
    const client = await startClient({ display });
    try {
      const paintedAt = await waitFor("the first paint", () =>
        client.browser.execute(() => {
          const paint = performance.getEntriesByName("first-contentful-paint")[0];
          return paint ? performance.timeOrigin + paint.startTime : undefined;
        }),
      );
      samples.push(paintedAt - client.startedAtMs);
    } finally {
      await client.stop();
    }
  }
} finally {
  await display.stop();
  await stopAll();
}

samples.sort((a, b) => a - b);
console.log(
  `start to first paint over ${samples.length} runs: median ${percentile(samples, 0.5).toFixed(0)} ms, ` +
    `min ${percentile(samples, 0).toFixed(0)} ms, p90 ${percentile(samples, 0.9).toFixed(0)} ms`,
);
