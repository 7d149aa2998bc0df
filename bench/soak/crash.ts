// The SIGKILL loop at full length: the host killed at random points while messages arrive and
// settings change, KILLS times (default 200). Prints the figures; `make test` runs a short loop.
//   npx tsx bench/soak/crash.ts            KILLS=200, NUVIK_STANDIN_PORT as for the tests
import { runCrashLoop } from "../../tests/e2e/reliability/crash";
import { withServiceAndDisplay } from "../lib/fixture";

const kills = Number(process.env.KILLS ?? 200);
await withServiceAndDisplay(async ({ service, display }) => {
  const figures = await runCrashLoop({ display, service, kills, log: console.log });
  const ages = (losses: { ageMs: number }[]) => losses.map((loss) => loss.ageMs);
  console.log(
    JSON.stringify(
      {
        ...figures,
        lostInWindow: figures.lostInWindow.length,
        lostWhileWriting: ages(figures.lostWhileWriting),
        lostOutsideWindow: figures.lostOutsideWindow,
      },
      null,
      2,
    ),
  );
  const whole = figures.brokenFiles.length === 0 && figures.vanished.length === 0;
  const lost =
    figures.lostInWindow.length +
    figures.lostWhileWriting.length +
    figures.lostOutsideWindow.length;
  process.exitCode = whole && lost === 0 ? 0 : 1;
});
