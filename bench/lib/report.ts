// One line per figure on the output, and the same figure as a JSON line in the file named by
// BENCH_RESULTS (bench/run.sh collects them into its table). Nothing here judges a figure.
import { appendFileSync } from "node:fs";

import { fixed } from "./stats";

export interface Figure {
  // What was measured, as the table names it.
  name: string;
  ours: number;
  // The floor's figure of the same thing, when there is one.
  floor?: number;
  unit: string;
  // The target as written in the table, e.g. "≤ 1.10 × floor" or "≤ 16 ms".
  target: string;
  // Whether the target is a ratio to the floor or a bound on `ours`.
  bound?: number;
  note?: string;
}

export function ratioOf(figure: Figure): number | undefined {
  return figure.floor === undefined ? undefined : figure.ours / figure.floor;
}

export function report(figure: Figure): void {
  const ratio = ratioOf(figure);
  const digits = figure.unit === "bytes" ? 0 : 1;
  const parts = [
    `${figure.name}: ours ${fixed(figure.ours, digits)} ${figure.unit}`,
    figure.floor === undefined ? "" : `, floor ${fixed(figure.floor, digits)} ${figure.unit}`,
    ratio === undefined ? "" : `, ratio ${fixed(ratio, 2)}`,
    ` (target ${figure.target})`,
    figure.note ? ` — ${figure.note}` : "",
  ];
  console.log(parts.join(""));
  const file = process.env.BENCH_RESULTS;
  if (file) appendFileSync(file, `${JSON.stringify({ ...figure, ratio })}\n`);
}
