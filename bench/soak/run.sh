#!/usr/bin/env bash
# Runs the long versions of the reliability tests against the test build. Nothing here is part of
# `make test`, and nothing asserts a time.
#   bench/soak/run.sh load             two clients, LOAD_MESSAGES messages (default 10000); its
#                                      figures go to the "Load" section of bench/soak/RESULTS.md
#   bench/soak/run.sh crash            the SIGKILL loop, KILLS kills (default 200)
#   bench/soak/run.sh hostile-service  HOSTILE_FLOOD_SECONDS of 10,000 frames a second (default
#                                      10) and HOSTILE_STORM_SECONDS of closed sockets (default 120)
#   bench/soak/run.sh churn            CHURN_ROUNDS chat and group windows (default 1000 of each)
#                                      closed 0-500 ms after they appear, while sounds play
#   bench/soak/run.sh outage           the service stopped for OUTAGE_SECONDS (default 300) with
#                                      three clients signed in; each must be back by itself
set -euo pipefail
cd "$(dirname "$0")/../.."
export NUVIK_BINARY="${NUVIK_BINARY:-build/test/nuvik}"
case "${1:-load}" in
  load) npx --no-install tsx bench/soak/load.ts ;;
  crash) npx --no-install tsx bench/soak/crash.ts ;;
  hostile-service) npx --no-install tsx bench/soak/hostile-service.ts ;;
  churn) npx --no-install tsx bench/soak/churn.ts ;;
  outage) npx --no-install tsx bench/soak/outage.ts ;;
  *)
    echo "usage: $0 load|crash|hostile-service|churn|outage" >&2
    exit 2
    ;;
esac
