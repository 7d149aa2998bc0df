// Process start to the first contentful paint of the sign-in screen: the client against the bare
// web view (bench/floor) loading the same page shell and scripts. Cold starts in pairs, the order
// within a pair alternating (client first, then floor first), after one pair that is not counted.
// Also split: process start to the page's navigation start (host and web process start-up) and
// navigation start to first paint (the page). Run with `bench/run.sh` (not a test).
import { startClient } from "../../tests/e2e/harness/client";
import type { Display } from "../../tests/e2e/harness/display";
import { floorProgram, firstPaintAt } from "../lib/clients";
import { withDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";

const runs = Number(process.env.RUNS ?? 20);

interface Start {
  paint: number; // process start to first paint
  navigation: number; // process start to navigation start
}

async function coldStart(display: Display, bare: boolean) {
  const client = await startClient({ display, ...(bare ? { program: floorProgram() } : {}) });
  try {
    const paintedAt = await firstPaintAt(client.browser);
    const origin = await client.browser.execute(() => performance.timeOrigin);
    return { paint: paintedAt - client.startedAtMs, navigation: origin - client.startedAtMs };
  } finally {
    await client.stop();
  }
}

const ours: Start[] = [];
const bare: Start[] = [];
await withDisplay(async (display) => {
  await coldStart(display, false);
  await coldStart(display, true);
  for (let run = 0; run < runs; run += 1) {
    const clientFirst = run % 2 === 0;
    for (const isFloor of clientFirst ? [false, true] : [true, false]) {
      (isFloor ? bare : ours).push(await coldStart(display, isFloor));
    }
  }
});

const paint = {
  ours: summarize(ours.map((s) => s.paint)),
  floor: summarize(bare.map((s) => s.paint)),
};
const pairRatios = summarize(ours.map((s, i) => s.paint / (bare[i]?.paint ?? NaN)));
console.log(`client: start to first paint ${spread(paint.ours)}`);
console.log(`floor:  start to first paint ${spread(paint.floor)}`);
for (const [name, starts] of [
  ["client", ours],
  ["floor", bare],
] as const) {
  const navigation = summarize(starts.map((s) => s.navigation));
  const page = summarize(starts.map((s) => s.paint - s.navigation));
  console.log(
    `${name}: start to navigation ${spread(navigation)}; navigation to paint ${spread(page)}`,
  );
}
console.log(`per-pair ratio client/floor: ${spread(pairRatios, "×", 2)}`);
report({
  name: "Start: process start to sign-in screen painted",
  ours: paint.ours.median,
  floor: paint.floor.median,
  unit: "ms",
  target: "≤ 1.10 × floor",
  bound: 1.1,
  note: `medians of ${runs} alternating cold starts`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
