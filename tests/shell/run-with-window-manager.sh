#!/usr/bin/env bash
# Runs a command under a window manager on the X display given in DISPLAY
# (the virtual one made for the test): openbox is started, the command waits
# until openbox is ready to manage windows, and openbox is stopped when the
# command ends. Ready is the client list openbox writes on the root window
# once it has taken the display, announced what it supports and managed the
# windows already there; the supporting-window mark comes before what it
# supports, and a program started between the two never learns that the
# window manager reports frame sizes, so its first window counts as
# unframed. The root's properties are watched with xprop, which reports
# them as they are and each one as it changes (the atoms do not exist
# before a window manager makes them, so xprop cannot be asked for one). A clerk's screen has a window manager: title bars,
# borders and placement are its, and the program tests that look at them
# need one. PLOVAN_WINDOW_MANAGER names it for the command.
# Without openbox or xprop nothing runs: the reason is printed and the exit
# code is 77, which CTest counts as a skipped test.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 command [arguments...]" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY" >&2; exit 2; }
for tool in openbox xprop; do
  command -v "$tool" >/dev/null || {
    echo "Skipped: $tool is not installed (scripts/setup.sh installs it); this test needs a window manager." >&2
    exit 77
  }
done

# The root's properties as xprop reports them, now and at each change (each
# line as it is written: stdbuf keeps xprop from holding it in a buffer).
coproc SPY { exec stdbuf -oL xprop -root -spy 2>&1; }
spy=$SPY_PID
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$spy" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT

taken=
# A line per report; none for 60 s (openbox does not come up) ends the wait.
while read -r -t 60 line <&"${SPY[0]}"; do
  case $line in
    "_NET_CLIENT_LIST(WINDOW): window id #"*) taken=1; break ;;
  esac
  kill -0 "$wm" 2>/dev/null || break
done
[ -n "$taken" ] || { echo "$0: openbox did not become ready on the display $DISPLAY" >&2; exit 1; }
kill "$spy" 2>/dev/null || true

export PLOVAN_WINDOW_MANAGER=openbox
"$@"
