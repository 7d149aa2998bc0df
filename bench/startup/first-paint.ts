// Process start to the first contentful paint of the sign-in screen: the client against the bare
// web view (bench/floor) loading the same page shell and scripts. Cold starts in pairs, the order
// within a pair alternating (client first, then floor first), after one pair that is not counted.
// Two kinds: a first start, in a new home (nothing cached: GStreamer's plugin registry, the
// fonts' caches, the web view's caches), and a later start, in a home that each program has
// started in before. Also split: process start to the page's navigation start (host and web
// process start-up) and navigation start to first paint (the page). Run with `bench/run.sh`.
import { type ClientHome, makeHome, startClient } from "../../tests/e2e/harness/client";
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

async function coldStart(display: Display, bare: boolean, home?: ClientHome) {
  const client = await startClient({
    display,
    ...(bare ? { program: floorProgram() } : {}),
    ...(home ? { home } : {}),
  });
  try {
    const paintedAt = await firstPaintAt(client.browser);
    const origin = await client.browser.execute(() => performance.timeOrigin);
    return { paint: paintedAt - client.startedAtMs, navigation: origin - client.startedAtMs };
  } finally {
    await client.stop();
  }
}

type Kind = "first" | "later";
const starts: Record<Kind, { ours: Start[]; bare: Start[] }> = {
  first: { ours: [], bare: [] },
  later: { ours: [], bare: [] },
};
await withDisplay(async (display) => {
  const homes = { ours: makeHome("start-later"), bare: makeHome("floor-later") };
  await coldStart(display, false, homes.ours);
  await coldStart(display, true, homes.bare);
  for (let run = 0; run < runs; run += 1) {
    const clientFirst = run % 2 === 0;
    for (const kind of ["first", "later"] as const) {
      for (const isFloor of clientFirst ? [false, true] : [true, false]) {
        const home = kind === "later" ? (isFloor ? homes.bare : homes.ours) : undefined;
        starts[kind][isFloor ? "bare" : "ours"].push(await coldStart(display, isFloor, home));
      }
    }
  }
});

for (const kind of ["first", "later"] as const) {
  const { ours, bare } = starts[kind];
  const paint = {
    ours: summarize(ours.map((s) => s.paint)),
    floor: summarize(bare.map((s) => s.paint)),
  };
  const pairRatios = summarize(ours.map((s, i) => s.paint / (bare[i]?.paint ?? NaN)));
  console.log(`${kind} starts, client: start to first paint ${spread(paint.ours)}`);
  console.log(`${kind} starts, floor:  start to first paint ${spread(paint.floor)}`);
  for (const [name, list] of [
    ["client", ours],
    ["floor", bare],
  ] as const) {
    const navigation = summarize(list.map((s) => s.navigation));
    const page = summarize(list.map((s) => s.paint - s.navigation));
    console.log(
      `${kind} starts, ${name}: start to navigation ${spread(navigation)}; ` +
        `navigation to paint ${spread(page)}`,
    );
  }
  console.log(`${kind} starts, per-pair ratio client/floor: ${spread(pairRatios, "×", 2)}`);
  report({
    name:
      kind === "first"
        ? "Start, first (a new home): process start to sign-in screen painted"
        : "Start, later (a home started in before): process start to sign-in screen painted",
    ours: paint.ours.median,
    floor: paint.floor.median,
    unit: "ms",
    target: kind === "first" ? "≤ 1.05 × floor" : "≤ 1.10 × floor",
    bound: kind === "first" ? 1.05 : 1.1,
    note: `medians of ${runs} alternating cold starts; pair by pair ${pairRatios.median.toFixed(2)}`,
  });
}

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
