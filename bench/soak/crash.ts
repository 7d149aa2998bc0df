// The SIGKILL loop at full length: the host killed at random points while messages arrive and
// settings change, KILLS times (default 200). Prints the figures; `make test` runs a short loop.
//   npx tsx bench/soak/crash.ts            KILLS=200, NUVIK_STANDIN_PORT as for the tests
import { startDisplay } from "../../tests/e2e/harness/display";
import { stopAll } from "../../tests/e2e/harness/processes";
import { startStandIn } from "../../tests/e2e/harness/service";
import { runCrashLoop } from "../../tests/e2e/reliability/crash";

const kills = Number(process.env.KILLS ?? 200);
const service = await startStandIn({ waitForPortMs: 600_000 });
const display = await startDisplay();
try {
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
} finally {
  await display.stop();
  await service.stop();
  await stopAll();
}
