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

out=$PWD/longwork-out
tools=scrot
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"

process_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
window_ticks() { awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat"; }
secs() { echo "$1 / $hz" | bc -l; }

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
    log_on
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
