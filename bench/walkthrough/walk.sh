#!/usr/bin/env bash
# A clerk's walk through the running program on a virtual display, at each
# size of company: the program started, the log-on by keys, the registration
# list opened by its menu key, a deal opened, Exit, a second deal opened and
# Exit; each step's CPU seconds of the program's process (read from
# /proc/<pid>/stat once it has gone idle again) and a screenshot. A second
# start types a VIN into a new deal right after the log-on and pictures the
# vehicle it decoded. See README.md.
#
#   bench/walkthrough/walk.sh [-b build] [-o out] [-r roots] [sizes...]
#
# sizes: deals in the demonstration company (default 20000 100); each root
# is made once with `reglist_size_bench --make-root` into the roots folder
# and copied afresh for every start, so a walk never sees another's changes.
set -euo pipefail

out=$PWD/walk-out
tools="scrot sqlite3"
# shellcheck source=display.sh
source "$(dirname "$0")/display.sh"

vin=1HGCM82633A004352 # a 2003 Honda Accord of the shipped VIN database

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
now() { date +%s.%N; }

# Waits (at most 120 s) until the program's CPU time has not risen for half
# a second while its window thread sleeps; prints the CPU ticks it stood at.
idle_ticks() {
    local pid=$1 last same=0 t state waited=0
    last=$(ticks "$pid")
    while [ $waited -lt 1200 ]; do
        sleep 0.1
        waited=$((waited + 1))
        t=$(ticks "$pid")
        state=$(awk '{print $3}' "/proc/$pid/stat")
        if [ "$t" = "$last" ] && [ "$state" = S ]; then
            same=$((same + 1))
            [ $same -ge 5 ] && { echo "$t"; return 0; }
        else
            same=0
            last=$t
        fi
    done
    echo "the program did not go idle in 120 s" >&2
    echo "$t"
}

# Answers the program's messages (windows narrower than the maximised main
# window, named after the program) with Return, each pictured first.
answer_messages() {
    local pid=$1 tag=$2 k=0
    while is_message; do
        k=$((k + 1))
        idle_ticks "$pid" >/dev/null
        scrot -o "$shots/$tag-message$k.png"
        xdotool key Return
        sleep 0.3
    done
}

start_program() {
    local root=$1
    rm -rf "$run"
    cp -a "$root" "$run"
    PLOVAN_COMMON_DATA=$run QT_QPA_PLATFORM=xcb "$build/bin/plovan" --demo-company >"$run.log" 2>&1 &
    pid=$!
    started=$(now)
}

stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# Records one step: its CPU seconds since the last idle point, its wall
# seconds, the memory, and a screenshot.
mark=0
mark_wall=0
step() {
    local name=$1 shot=$2 t wall
    t=$(idle_ticks "$pid")
    wall=$(now)
    scrot -o "$shots/$shot.png"
    printf '%s\t%s\t%.2f\t%.1f\t%s\n' "$size" "$name" "$(echo "($t - $mark) / $hz" | bc -l)" \
        "$(echo "$wall - $mark_wall" | bc -l)" "$(rss_mib "$pid")" >>"$table"
    mark=$t
    if [ -n "$perf" ]; then
        kill -INT "$perf"
        wait "$perf" || true
        perf=
    fi
}
# Starts a step; with WALK_PERF=<shot name> (e.g. 20000-04-list) that
# step is recorded by `perf record -g` into <out>/<shot name>.perf.data.
perf=
begin() {
    if [ "${WALK_PERF:-}" = "${1:-}" ] && [ -n "${1:-}" ]; then
        perf record -g -p "$pid" -o "$out/$1.perf.data" >/dev/null 2>&1 &
        perf=$!
        sleep 1
    fi
    mark=$(ticks "$pid")
    mark_wall=$(now)
}

# The list walk.
walk() {
    local root=$1
    start_program "$root"
    mark=0
    mark_wall=$started
    wait_message
    step "start: access notice" "$size-01-start"
    begin "$size-02-logon-window"; xdotool key Return; wait_window "User Logon"
    step "notice OK: log-on window" "$size-02-logon-window"
    begin "$size-03-logged-on"; log_on
    while active_name | grep -q "User Logon"; do sleep 0.05; done
    idle_ticks "$pid" >/dev/null
    answer_messages "$pid" "$size-03"
    step "log on (messages answered)" "$size-03-logged-on"
    begin "$size-04-list"; xdotool key ctrl+alt+r; wait_window "Title & Registration List"
    step "open the list (Ctrl+Alt+R)" "$size-04-list"
    # Sorted by control number (a click on its header), the list begins with
    # the deals Get Deals brought in at every size: the first is opened by a
    # click on its row and Open's key, the second likewise after it.
    begin "$size-05-sorted"; xdotool mousemove 430 158 click 1
    step "sort by Control (header click)" "$size-05-sorted"
    begin "$size-06-deal"; xdotool mousemove 300 175 click 1; xdotool key alt+o; wait_window "Registration Data Entry"
    step "open a deal (click, Alt+O)" "$size-06-deal"
    begin "$size-07-back-in-list"; xdotool key alt+x; wait_window "Title & Registration List"
    step "Exit: back in the list" "$size-07-back-in-list"
    begin "$size-08-second-deal"; xdotool mousemove 300 189 click 1; xdotool key alt+o; wait_window "Registration Data Entry"
    step "open the second deal" "$size-08-second-deal"
    begin "$size-09-back-again"; xdotool key alt+x; wait_window "Title & Registration List"
    step "Exit again: back in the list" "$size-09-back-again"
    stop_program
}

# CPU ticks of the program's pooled threads (the VIN database is read on one).
pooled_ticks() {
    local sum=0 t
    for t in /proc/"$pid"/task/*; do
        grep -q "Thread (pooled)" "$t/comm" 2>/dev/null && sum=$((sum + $(awk '{print $14 + $15}' "$t/stat")))
    done
    echo $sum
}

# A VIN typed into a new deal as soon as the log-on is through.
vin_walk() {
    local root=$1 logged typed pooled_typed pooled_end
    start_program "$root"
    wait_message
    xdotool key Return
    log_on
    # Through the log-on once its window is gone and its messages answered.
    while active_name | grep -q "User Logon"; do sleep 0.05; done
    idle_ticks "$pid" >/dev/null
    answer_messages "$pid" "$size-vin"
    logged=$(now)
    xdotool key ctrl+alt+r
    wait_window "Title & Registration List"
    xdotool key Insert
    wait_window "New Transaction"
    xdotool key alt+d
    wait_window "Registration Data Entry"
    xdotool key alt+v Tab Tab
    xdotool type --delay 0 "$vin"
    typed=$(now)
    pooled_typed=$(pooled_ticks)
    idle_ticks "$pid" >/dev/null
    pooled_end=$(pooled_ticks)
    scrot -o "$shots/$size-vin-decoded.png"
    # Exit (answering the vehicle's notes) and the stored deal read back.
    xdotool key alt+x
    sleep 0.3
    answer_messages "$pid" "$size-vin-exit"
    wait_window "Title & Registration List"
    idle_ticks "$pid" >/dev/null
    stop_program
    local stored
    stored=$(sqlite3 -separator ' ' "$run/plovan/DATA/Company 1/plovan.sqlite" \
        "select Control, VehVIN, VehYear, VehMake, VehModel from Regt where VehVIN = '$vin' order by rowid desc limit 1")
    printf '%s\tVIN typed %.2f s after the log-on (%.2f s after the start); the pooled threads %.2f CPU s then, %.2f CPU s at idle; stored: %s\n' \
        "$size" "$(echo "$typed - $logged" | bc -l)" "$(echo "$typed - $started" | bc -l)" "$(echo "$pooled_typed / $hz" | bc -l)" \
        "$(echo "$pooled_end / $hz" | bc -l)" "$stored" >>"$out/vin.txt"
}

shots=$out
table=$out/steps.tsv
: >"$table"
: >"$out/vin.txt"
for size in "${sizes[@]}"; do
    run=${TMPDIR:-/tmp}/plovan-walk-run-$size
    walk "$roots/$size"
    vin_walk "$roots/$size"
    rm -rf "$run" "$run.log"
done

# The table: a row per step, a column of CPU seconds per size.
{
    printf '| step |'
    for size in "${sizes[@]}"; do printf ' CPU s at %s | RSS MiB |' "$size"; done
    printf '\n|---|'
    for size in "${sizes[@]}"; do printf -- '---|---|'; done
    printf '\n'
    cut -f2 "$table" | awk '!seen[$0]++' | while IFS= read -r name; do
        printf '| %s |' "$name"
        for size in "${sizes[@]}"; do
            awk -F'\t' -v s="$size" -v n="$name" '$1 == s && $2 == n {printf " %s | %s |", $3, $5}' "$table"
        done
        printf '\n'
    done
    printf '\n'
    cat "$out/vin.txt"
} | tee "$out/table.md"
