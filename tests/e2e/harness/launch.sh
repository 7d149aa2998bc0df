#!/bin/sh
# Started by WebKitWebDriver in place of the client: runs the client under a session bus of its
# own (which ends with it) and records, in the state folder, when the client was started (epoch
# nanoseconds), its process id and its exit code.
state="$1"
shift
exec dbus-run-session -- sh -c '
  date +%s%N > "$0/started"
  "$@" &
  pid=$!
  echo "$pid" > "$0/pid"
  wait "$pid"
  echo "$?" > "$0/rc"' "$state" "$@"
