// The service away for OUTAGE_SECONDS (default 300) with three clients signed in; prints the
// figures. `make test` runs outages of 2 s and 30 s.
//   npx tsx bench/soak/outage.ts            OUTAGE_SECONDS=300, NUVIK_STANDIN_PORT as for the tests
import { startDisplay } from "../../tests/e2e/harness/display";
import { stopAll } from "../../tests/e2e/harness/processes";
import { startStandIn } from "../../tests/e2e/harness/service";
import { runOutage } from "../../tests/e2e/reliability/outage";

const seconds = Number(process.env.OUTAGE_SECONDS ?? 300);
const service = await startStandIn({ waitForPortMs: 600_000 });
const display = await startDisplay();
try {
  const figures = await runOutage({ display, service, outageMs: seconds * 1000, log: console.log });
  console.log(JSON.stringify(figures, null, 2));
  const fine = figures.clients.every(
    (client) =>
      !client.signedOut &&
      client.view === "MainWindow" &&
      client.hasToken &&
      client.reconnectMs !== undefined &&
      client.messageAcknowledged &&
      client.noticeShown,
  );
  process.exitCode = fine ? 0 : 1;
} finally {
  await display.stop();
  await service.stop();
  await stopAll();
}
