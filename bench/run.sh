#!/usr/bin/env bash
# Runs every benchmark against the test build and prints its figures. Benchmarks are compared side
# by side by hand; nothing here asserts a time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/test
echo "== embedded files"
"$build/bench/embedded/bench_embedded"
echo "== start-up, against the bare web view"
NUVIK_BINARY="$build/nuvik" npx --no-install tsx bench/startup/first-paint.ts
echo "== host bridge"
NUVIK_BINARY="$build/nuvik" npx --no-install tsx bench/host/bridge.ts
