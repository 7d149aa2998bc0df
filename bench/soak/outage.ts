// The service away for OUTAGE_SECONDS (default 300) with three clients signed in; prints the
// figures. `make test` runs outages of 2 s and 30 s.
//   npx tsx bench/soak/outage.ts            OUTAGE_SECONDS=300, NUVIK_STANDIN_PORT as for the tests
import { runOutage } from "../../tests/e2e/reliability/outage";
import { withServiceAndDisplay } from "../lib/fixture";

const seconds = Number(process.env.OUTAGE_SECONDS ?? 300);
await withServiceAndDisplay(async ({ service, display }) => {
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
});
