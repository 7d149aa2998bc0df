#!/usr/bin/env bash
# Runs every benchmark against the test build and prints its figures, then the table of them.
# Nothing here asserts a time. NUVIK_BUILD names another build folder (default build/test);
# NUVIK_STANDIN_PORT the port that build talks to (default 8790). BENCH_ONLY=word runs only the
# benchmarks whose name holds it, e.g. BENCH_ONLY=scale. SLOW_MESSAGES: the number of messages
# of the latency run 400 ms apart (200). CHURN_ROUNDS: the windows the churn opens and closes
# (2,000).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NUVIK_BUILD:-build/test}"
export NUVIK_BINARY="$PWD/$build/nuvik"
export BENCH_RESULTS="${BENCH_RESULTS:-$(mktemp -t nuvik-bench.XXXXXX.jsonl)}"
: >"$BENCH_RESULTS"

run() {
  local name="$1"
  shift
  if [[ -n "${BENCH_ONLY:-}" && "$name" != *"$BENCH_ONLY"* ]]; then return; fi
  echo "== $name"
  local status=0
  "$@" || status=$?
  if ((status != 0)); then
    echo "!! $name did not finish (exit $status)"
    # The table shows it as a row of its own.
    printf '{"name":"%s","didNotFinish":true}\n' "$name" >>"$BENCH_RESULTS"
  fi
}
# A benchmark that hangs after its figures ends the run no later than BENCH_TIME_LIMIT seconds.
# Words after the file name are settings for that benchmark alone (NAME=value).
bench() {
  local file="$1"
  shift
  timeout --kill-after=10 "${BENCH_TIME_LIMIT:-1200}" env "$@" npx --no-install tsx "bench/$file"
}

run "embedded files" "$build/bench/embedded/bench_embedded"
run "bundle size" bench bundle/size.ts
run "start-up, against the bare web view" bench startup/first-paint.ts
run "window open, against the bare and the same-path floor" bench window/open.ts
run "memory, main window + 3 chat windows" bench memory/windows.ts
run "memory after chat windows opened and closed" bench memory/churn.ts
run "message latency, two clients" bench latency/messages.ts
run "message latency, two clients, 400 ms apart" bench latency/messages.ts PACE_MS=400 \
  MESSAGES="${SLOW_MESSAGES:-200}"
run "scale: 5,000 buddies" bench scale/buddies.ts
run "scale: a history of 10,000 records" bench scale/history.ts
run "scale: settings with 10,000 cached messages" bench scale/settings.ts
run "typing in a chat window with 250 lines" bench window/typing.ts
run "received messages, 1, 10 and 100 a second" bench received/messages.ts
run "host bridge" bench host/bridge.ts

echo "== table ($BENCH_RESULTS)"
npx --no-install tsx bench/lib/table.ts "$BENCH_RESULTS"
