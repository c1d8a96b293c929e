# What walk.sh and longwork.sh share, sourced by both: their options, the
# data roots made once per size, the run of the script itself again inside a
# virtual display (with openbox, so that windows are activated as on a
# desktop), and the waits for the program's windows.
#
# Set before sourcing: `out` (the default output folder) and `tools` (the
# commands the script needs on the display besides xvfb-run and xdotool).
# Sets `here`, `build`, `out`, `roots`, `sizes`, `hz`, and `pid` and `wm`
# (the program and the window manager, killed when the script ends).

here=$(cd "$(dirname "$0")" && pwd)
build=$here/../../build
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

# Outside the virtual display: make the roots, then run the script again
# inside one.
if [ -z "${WALKTHROUGH_INSIDE:-}" ]; then
    for n in "${sizes[@]}"; do
        if [ ! -d "$roots/$n" ]; then
            [ -x "$build/bench/reglist_size_bench" ] || {
                echo "build reglist_size_bench first (cmake --build $build --target reglist_size_bench)" >&2
                exit 1
            }
            "$build/bench/reglist_size_bench" --make-root "$roots/$n.tmp" "$n" >/dev/null
            mv "$roots/$n.tmp" "$roots/$n"
        fi
    done
    for tool in xvfb-run xdotool $tools; do
        command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
    done
    WALKTHROUGH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" -b "$build" -o "$out" -r "$roots" "${sizes[@]}"
fi

pid=
wm=
# A run that fails leaves no program (nor window manager) behind.
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; [ -z "$wm" ] || kill "$wm" 2>/dev/null; true' EXIT
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi
hz=$(getconf CLK_TCK)

active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
active_width() { xdotool getactivewindow getwindowgeometry 2>/dev/null | awk -F'[ x]+' '/Geometry/ {print $3}'; }
# One of the program's messages is the active window: narrower than the
# maximised main window, named after the program.
is_message() { [ "$(active_width)" != 1366 ] && active_name | grep -qx "QEL Maryland WOX"; }

# Waits (at most 120 s) until the active window's name matches `pattern`.
wait_window() {
    local pattern=$1 waited=0
    until active_name | grep -qE "$pattern"; do
        sleep 0.05
        waited=$((waited + 1))
        if [ $waited -gt 2400 ]; then
            echo "no window like '$pattern' (active: '$(active_name)')" >&2
            return 1
        fi
    done
}

# Waits (at most 120 s) until one of the program's messages is the active window.
wait_message() {
    local waited=0
    until is_message; do
        sleep 0.05
        waited=$((waited + 1))
        if [ $waited -gt 2400 ]; then
            echo "no message came up (active: '$(active_name)')" >&2
            return 1
        fi
    done
}

# Logs on as CLERK in the log-on window by keys.
log_on() {
    wait_window "User Logon"
    xdotool key shift+Tab
    xdotool type --delay 0 CLERK
    xdotool key Tab
    xdotool type --delay 0 DEMO123
    xdotool key Return
}
