#!/usr/bin/env bash
# Tools > Rebuild All and Tools > Backup in the running program on a virtual
# display, by keys, at each size of company: for each command the CPU
# seconds of the program's window thread (the main thread's own accounting
# in /proc/<pid>/task/<pid>/stat) and of the whole process from the key that
# starts it until its closing message is up, and screenshots taken while it
# runs. See README.md.
#
#   bench/walkthrough/longwork.sh [-b build] [-o out] [-r roots] [sizes...]
#
# sizes: deals in the demonstration company (default 20000 100); the roots
# are made as for walk.sh (`reglist_size_bench --make-root`).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$here/../../build
out=$PWD/longwork-out
roots=${TMPDIR:-/tmp}/plovan-walk-roots
while getopts "b:o:r:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    r) roots=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 100)
build=$(cd "$build" && pwd)
mkdir -p "$out" "$roots"
out=$(cd "$out" && pwd)
roots=$(cd "$roots" && pwd)

if [ -z "${LONGWORK_INSIDE:-}" ]; then
    for n in "${sizes[@]}"; do
        if [ ! -d "$roots/$n" ]; then
            "$build/bench/reglist_size_bench" --make-root "$roots/$n.tmp" "$n" >/dev/null
            mv "$roots/$n.tmp" "$roots/$n"
        fi
    done
    for tool in xvfb-run xdotool scrot; do
        command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
    done
    LONGWORK_INSIDE=1 exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" -b "$build" -o "$out" -r "$roots" "${sizes[@]}"
fi

pid=
wm=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; [ -z "$wm" ] || kill "$wm" 2>/dev/null; true' EXIT
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi
hz=$(getconf CLK_TCK)

process_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
window_ticks() { awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat"; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
active_width() { xdotool getactivewindow getwindowgeometry 2>/dev/null | awk -F'[ x]+' '/Geometry/ {print $3}'; }
secs() { echo "$1 / $hz" | bc -l; }

wait_window() {
    local pattern=$1 waited=0
    until active_name | grep -qE "$pattern"; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -le 2400 ] || { echo "no window like '$pattern' (active: '$(active_name)')" >&2; return 1; }
    done
}
is_message() { [ "$(active_width)" != 1366 ] && active_name | grep -qx "QEL Maryland WOX"; }
wait_message() {
    local waited=0
    until is_message; do
        sleep 0.05
        waited=$((waited + 1))
        [ $waited -le 2400 ] || { echo "no message came up (active: '$(active_name)')" >&2; return 1; }
    done
}
settle() { sleep 1; }

# Starts the program on a fresh copy of the root and logs on as CLERK,
# answering the messages the log-on brings.
start_and_log_on() {
    rm -rf "$run"
    cp -a "$1" "$run"
    PLOVAN_COMMON_DATA=$run QT_QPA_PLATFORM=xcb "$build/bin/plovan" --demo-company >"$run.log" 2>&1 &
    pid=$!
    wait_message
    xdotool key Return
    wait_window "User Logon"
    xdotool key shift+Tab
    xdotool type --delay 0 CLERK
    xdotool key Tab
    xdotool type --delay 0 DEMO123
    xdotool key Return
    while active_name | grep -q "User Logon"; do sleep 0.05; done
    settle
    while is_message; do
        xdotool key Return
        settle
    done
}

# Runs one command from its keys (the last of them starts the work) until
# its closing message is up, screenshots every 0.1 s meanwhile; records the
# window thread's and the process's CPU seconds and pictures the message.
measure() {
    local name=$1 tag=$2 w0 p0 w1 p1 k=0
    shift 2
    w0=$(window_ticks)
    p0=$(process_ticks)
    xdotool key "$@"
    until is_message; do
        k=$((k + 1))
        scrot -o "$out/$size-$tag-during-$k.png"
        sleep 0.1
    done
    w1=$(window_ticks)
    p1=$(process_ticks)
    scrot -o "$out/$size-$tag-done.png"
    printf '%s\t%s\t%.2f\t%.2f\t%s\n' "$size" "$name" "$(secs $((w1 - w0)))" "$(secs $((p1 - p0)))" "$k" >>"$table"
    xdotool key Return
    settle
}

table=$out/steps.tsv
: >"$table"
for size in "${sizes[@]}"; do
    run=${TMPDIR:-/tmp}/plovan-longwork-run-$size
    start_and_log_on "$roots/$size"
    settle
    # Tools > Rebuild All.
    measure "Rebuild All" rebuild alt+t a
    # Tools > Backup: the save dialog, a name, Return.
    xdotool key alt+t b
    wait_window "Specify Backup File"
    xdotool type --delay 0 "longwork-$size"
    measure "Backup" backup Return
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    rm -rf "$run" "$run.log"
done
{
    printf '| size | command | window thread CPU s | process CPU s | screenshots while it ran |\n|---|---|---|---|---|\n'
    awk -F'\t' '{printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5}' "$table"
} | tee "$out/table.md"
