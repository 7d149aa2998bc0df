#!/usr/bin/env bash
# Builds the host and its GoogleTest suite with AddressSanitizer (LeakSanitizer included) and
# UndefinedBehaviorSanitizer in a build folder of its own, and runs the suite. Any report fails it.
#   scripts/sanitize.sh            NUVIK_SANITIZE_BUILD (default build/sanitize)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NUVIK_SANITIZE_BUILD:-$root/build/sanitize}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DNUVIK_SANITIZE=ON -DNUVIK_AUTOMATION=ON \
  -DNUVIK_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" > /dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# GLib and fontconfig keep caches for the life of the process; only their own allocations are
# suppressed, never ours.
export LSAN_OPTIONS="suppressions=$root/tests/host/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
