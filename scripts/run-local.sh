#!/usr/bin/env bash
# Starts the stand-in service on 127.0.0.1:8790 (unless one already answers there) and the client
# of the `local` build against it. The service stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! curl -s -o /dev/null "http://127.0.0.1:8790/avatars/defaults" 2>/dev/null; then
  # A process group of its own: npx leaves the service running when only npx is stopped.
  set -m
  npx --no-install tsx tests/service/main.ts &
  service=$!
  set +m
  trap 'kill -- "-$service" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:8790/avatars/defaults" && break
    sleep 0.1
  done
  echo "Demo accounts (password \"password\"): alice@example.com, bob@example.com, carol@example.com, dave@example.com"
fi
build/local/nuvik
