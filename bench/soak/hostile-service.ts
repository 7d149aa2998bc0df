// The hostile-service test at full size: a longer flood and a longer storm of closed sockets.
// Run with `bench/soak/run.sh hostile-service` (not a test); the figures go to the
// "Hostile service" section of RESULTS.md.
import { runHostileService } from "../../tests/e2e/reliability/hostile-service";
import { withServiceAndDisplay } from "../lib/fixture";
import { writeSection } from "./results";

const floodSeconds = Number(process.env.HOSTILE_FLOOD_SECONDS ?? 10);
const stormMs = Number(process.env.HOSTILE_STORM_SECONDS ?? 120) * 1000;

await withServiceAndDisplay(async ({ service, display }) => {
  const f = await runHostileService({ display, service, floodSeconds, stormMs, log: console.log });
  const mib = (kib: number) => `${(kib / 1024).toFixed(0)} MiB`;
  const faults =
    f.falseShown.length +
    f.storm.early.length +
    (f.answered ? 0 : 1) +
    (f.storm.signedOut ? 1 : 0) +
    f.refusedRun.attemptsAfterSignOut;
  const lines = [
    `Run ${new Date().toISOString()}: ${f.malformedSent} malformed, ${f.nestedSent} nested ` +
      `(100,000 deep) and ${f.hugeSent} frames of 16 MiB; a flood of ${f.floodSent} frames in ` +
      `${f.floodMs} ms; ${stormMs / 1000} s of sockets closed at random; ` +
      `${(f.durationMs / 1000).toFixed(0)} s in all.`,
    "",
    "| check | result |",
    "|---|---|",
    `| page answered after every stage | ${f.answered ? "yes" : "no"} |`,
    `| next proper message acknowledged, after the flood's end | ${f.ackAfterFloodMs} ms |`,
    `| things shown or stored that were not sent properly | ${f.falseShown.length} |`,
    `| PSS of the process tree: before / after the frames / after the storm | ` +
      `${mib(f.pss.beforeKiB)} / ${mib(f.pss.afterFramesKiB)} / ${mib(f.pss.afterStormKiB)} |`,
    `| storm: closes, refused upgrades, attempts | ${f.storm.closes}, ${f.storm.refusals}, ` +
      `${f.storm.attempts} |`,
    `| storm: attempts earlier than their delay | ${f.storm.early.length} |`,
    `| storm: shortest gap after a close (500 allowed) / after a refusal (1000) | ` +
      `${f.storm.minGapAfterCloseMs} ms / ${f.storm.minGapAfterRefusalMs} ms |`,
    `| storm: signed out | ${f.storm.signedOut ? "yes" : "no"} |`,
    `| every upgrade refused: gaps, signed out, attempts after | ` +
      `${f.refusedRun.gapsMs.join(" ms, ")} ms; ${f.refusedRun.signedOut ? "yes" : "no"}; ` +
      `${f.refusedRun.attemptsAfterSignOut} |`,
  ];
  if (f.falseShown.length > 0) lines.push("", ...f.falseShown.slice(0, 10));
  writeSection("Hostile service", lines.join("\n"));
  console.log(lines.join("\n"));
  process.exitCode = faults === 0 ? 0 : 1;
});
