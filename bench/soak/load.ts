// The load test at full size: two clients exchange LOAD_MESSAGES messages (default 10,000) while
// their presence changes. Run with `bench/soak/run.sh load` (not a test); the figures go to the
// "Load" section of RESULTS.md.
import { runLoad } from "../../tests/e2e/reliability/load";
import { withServiceAndDisplay } from "../lib/fixture";
import { writeSection } from "./results";

const messages = Number(process.env.LOAD_MESSAGES ?? 10_000);

await withServiceAndDisplay(async ({ service, display }) => {
  const figures = await runLoad({ display, service, messages, log: console.log });
  const faults =
    figures.missing.length +
    figures.duplicated.length +
    figures.misordered.length +
    figures.storedTwice +
    figures.unread.filter((u) => u.client !== u.expected[0] || u.service !== u.expected[1]).length +
    figures.presence.filter((p) => !p.shown.includes(`(${p.expected})`)).length;
  const lines = [
    `Run ${new Date().toISOString()}: ${figures.messages} messages (${figures.typed} typed) in ` +
      `${figures.rounds} rounds, ${figures.presenceChanges} presence changes, ` +
      `${(figures.durationMs / 1000).toFixed(0)} s.`,
    "",
    "| check | result |",
    "|---|---|",
    `| ids missing from a day file | ${figures.missing.length} |`,
    `| ids twice in a day file | ${figures.duplicated.length} |`,
    `| rounds not read as the conversation's tail | ${figures.misordered.length} |`,
    `| bodies stored twice by the service | ${figures.storedTwice} |`,
    ...figures.unread.map(
      (u) =>
        `| unread, ${u.side}: client / service (expected) | ${u.client} / ${u.service} ` +
        `(${u.expected[0]} / ${u.expected[1]}) |`,
    ),
    ...figures.presence.map(
      (p) => `| presence shown to ${p.side} (expected ${p.expected}) | ${p.shown.trim()} |`,
    ),
    `| PSS alice / bob after each round, MiB | ${figures.memoryMiB
      .map(([alice, bob]) => `${alice}/${bob}`)
      .join(", ")} |`,
  ];
  if (figures.misordered.length > 0) lines.push("", ...figures.misordered.slice(0, 10));
  writeSection("Load", lines.join("\n"));
  console.log(lines.join("\n"));
  process.exitCode = faults === 0 ? 0 : 1;
});
