// Summaries of timing samples. Every figure the benchmarks print comes from these.

export interface Summary {
  n: number;
  median: number;
  p25: number;
  p75: number;
  p95: number;
  p99: number;
  min: number;
  max: number;
  mean: number;
}

// The sample at rank q of the sorted samples (nearest rank, no interpolation).
export function quantile(sorted: readonly number[], q: number): number {
  if (sorted.length === 0) return NaN;
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1));
  return sorted[rank] ?? NaN;
}

export function summarize(samples: readonly number[]): Summary {
  const sorted = [...samples].sort((a, b) => a - b);
  const sum = sorted.reduce((total, value) => total + value, 0);
  return {
    n: sorted.length,
    median: quantile(sorted, 0.5),
    p25: quantile(sorted, 0.25),
    p75: quantile(sorted, 0.75),
    p95: quantile(sorted, 0.95),
    p99: quantile(sorted, 0.99),
    min: sorted[0] ?? NaN,
    max: sorted.at(-1) ?? NaN,
    mean: sorted.length === 0 ? NaN : sum / sorted.length,
  };
}

export const fixed = (value: number, digits = 1): string =>
  Number.isFinite(value) ? value.toFixed(digits) : "n/a";

// "median 12.0 (p25 11.0 – p75 14.0, n=20)"
export function spread(summary: Summary, unit = "ms", digits = 1): string {
  return (
    `median ${fixed(summary.median, digits)} ${unit} ` +
    `(p25 ${fixed(summary.p25, digits)} – p75 ${fixed(summary.p75, digits)}, ` +
    `p99 ${fixed(summary.p99, digits)}, n=${summary.n})`
  );
}
