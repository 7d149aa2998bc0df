#!/usr/bin/env bash
# Runs a command beside a CPU hog, as a shared or two-core CI machine is: a test that fails only
# here waits on a time, or on an order of events, that the code does not promise.
#
#   scripts/under-load.sh [-t threads-per-core] command [arguments...]
#
# The hog has that many busy threads (default 5) for each core the command may run on (taskset
# narrows both). Prints the command's time; exits with its status.
set -euo pipefail
per_core=5
if [[ ${1:-} == -t ]]; then
  per_core=$2
  shift 2
fi
(($#)) || { sed -n '2,9p' "$0" >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "under-load: needs stress-ng (apt-get install stress-ng)" >&2; exit 2; }

cores=$(nproc)
stress-ng --cpu $((per_core * cores)) --timeout 6h >/dev/null 2>&1 &
hog=$!
trap 'kill "$hog" 2>/dev/null || true' EXIT
started=$(date +%s)
status=0
"$@" || status=$?
echo "under-load: $((per_core * cores)) busy threads on $cores cores; took $(($(date +%s) - started)) s, status $status" >&2
exit "$status"
