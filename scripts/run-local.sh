#!/usr/bin/env bash
# Starts the client of the `local` build, which talks to the stand-in service on 127.0.0.1:8790.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/local/nuvik
