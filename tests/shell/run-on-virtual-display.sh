#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb), the display's
# arguments given first:
#   run-on-virtual-display.sh "-screen 0 1366x768x24" command [arguments...]
# The server takes a free display number itself and writes it once it
# listens (-displayfd): screen tests started together, by one CTest run or
# by several on one machine, never share a display. (xvfb-run -a picks the
# number before its server holds it, and two started together may take the
# same one: the second then runs on the first's display and is refused.)
# The command waits for the written number, not for a time; when the server
# cannot start, its own messages are shown. The server is stopped when the
# command ends, and the command's exit code is this script's.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 \"<Xvfb arguments>\" command [arguments...]" >&2; exit 2; }
server_args=$1
shift

work=$(mktemp -d)
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

mkfifo "$work/display"
# shellcheck disable=SC2086 # the display's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$work/display" 2>"$work/server.log" &
server=$!
# The read ends with the number, or with nothing when the server went first.
number=""
read -r number <"$work/display" || true
if [ -z "$number" ]; then
  echo "$0: the virtual display did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" XAUTHORITY=/dev/null "$@" || status=$?
exit "$status"
