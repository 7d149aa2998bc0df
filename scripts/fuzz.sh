#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-14 (in a build folder of their own) and
# runs all three at once for the given seconds each (default 600), starting from the seeds in
# tests/fuzz/corpus/<target>/. New inputs and findings go to the work folder, never to the seeds.
#   scripts/fuzz.sh [seconds]
#   NUVIK_FUZZ_BUILD (default /tmp/fuzz-build), NUVIK_FUZZ_WORK (default <build>/fuzz-runs)
set -euo pipefail
seconds="${1:-600}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NUVIK_FUZZ_BUILD:-/tmp/fuzz-build}"
work="${NUVIK_FUZZ_WORK:-$build/fuzz-runs}"
targets=(serve_fuzz bridge_fuzz scope_fuzz)

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUVIK_FUZZ=ON -DNUVIK_BUILD_TESTS=OFF -DNUVIK_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" > /dev/null

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" \
    "$root/tests/fuzz/corpus/$target" > "$work/$target/log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  wait "${pids[$i]}" || status=1
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log" | tail -n 1)"
  secs="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target/log" | tail -n 1)"
  cov="$(grep -o 'cov: [0-9]*' "$work/$target/log" | tail -n 1)"
  found="$(find "$work/$target/findings" -type f | wc -l)"
  corpus="$(find "$work/$target/corpus" -type f | wc -l)"
  echo "$target: ${seconds} s, ${runs:-?} executions (${secs:-?}/s), ${cov:-cov: ?}," \
    "corpus $corpus, findings $found"
  ((found == 0)) || status=1
done
echo "logs and findings: $work"
exit "$status"
