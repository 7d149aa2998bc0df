// Windows opened and closed quickly while sounds play, CHURN_ROUNDS rounds of each kind (default
// 1000). Prints the figures; `make test` runs a shorter churn.
//   npx tsx bench/soak/churn.ts            CHURN_ROUNDS=1000, NUVIK_STANDIN_PORT as for the tests
import { runChurn } from "../../tests/e2e/reliability/churn";
import { withServiceAndDisplay } from "../lib/fixture";

const rounds = Number(process.env.CHURN_ROUNDS ?? 1000);
await withServiceAndDisplay(async ({ service, display }) => {
  const figures = await runChurn({
    display,
    service,
    rounds: { chat: rounds, group: rounds },
    log: console.log,
  });
  console.log(JSON.stringify(figures, null, 2));
  process.exitCode = figures.freeze === undefined ? 0 : 1;
});
