// The results table of one run: reads the JSON lines the benchmarks wrote (BENCH_RESULTS) and
// prints them as a Markdown table. Usage: tsx bench/lib/table.ts <results file>
import { readFileSync } from "node:fs";

import type { Figure } from "./report";
import { fixed } from "./stats";

const file = process.argv[2];
if (!file) throw new Error("usage: table.ts <results file>");

const figures = readFileSync(file, "utf8")
  .split("\n")
  .filter((line) => line.trim() !== "")
  .map((line) => JSON.parse(line) as (Figure & { ratio?: number }) | DidNotFinish);

// A benchmark that failed before its figures: bench/run.sh writes its title alone.
interface DidNotFinish {
  name: string;
  didNotFinish: true;
}

const number = (value: number | undefined, unit: string) =>
  value === undefined
    ? "–"
    : `${fixed(value, unit === "bytes" || unit === "frames" ? 0 : 1)} ${unit}`;

// Met when the ratio stays within the bound, or, for an absolute target "≤ N", when ours does.
function met(figure: Figure & { ratio?: number }): string {
  if (figure.bound !== undefined) {
    return figure.ratio !== undefined && figure.ratio <= figure.bound ? "yes" : "no";
  }
  const limit = /^≤\s*([\d,.]+)/.exec(figure.target)?.[1];
  if (limit !== undefined) return figure.ours <= Number(limit.replace(/,/g, "")) ? "yes" : "no";
  if (/^0\b/.test(figure.target)) return figure.ours === 0 ? "yes" : "no";
  return "–";
}

console.log("| benchmark | ours | floor | ratio | target | met? |");
console.log("|---|---|---|---|---|---|");
for (const figure of figures) {
  if ("didNotFinish" in figure) {
    console.log(`| ${figure.name} | did not finish | – | – | – | no |`);
    continue;
  }
  const ratio =
    figure.ratio === undefined || !Number.isFinite(figure.ratio) ? "–" : fixed(figure.ratio, 2);
  console.log(
    `| ${figure.name} | ${number(figure.ours, figure.unit)} | ${number(figure.floor, figure.unit)} | ${ratio} | ${figure.target} | ${met(figure)} |`,
  );
}
