#!/usr/bin/env bash
# Builds the tree with clang's address and undefined-behaviour sanitizers into
# build-asan/ (or $PLOVAN_ASAN_DIR) and runs the tests under them; every
# report lands in build-asan/sanitizer/ (one file per process) and the reports
# are summed up at the end, after the build's and the test run's times. Not
# part of CI. Fails when a test fails, a test program does not build, or
# anything was reported.
#
#   scripts/sanitize.sh                 # configure, build, run every test
#   scripts/sanitize.sh -R 'Backup'     # only the tests whose names match
#   PLOVAN_TEST_PROGRAMS="db_tests host_tests" scripts/sanitize.sh
#                                       # only these test programs
#
# PLOVAN_JOBS sets the compile jobs and PLOVAN_TEST_JOBS the tests run at once
# (both the number of cores unless given). Installs what it needs beyond
# set-up: clang-14, its sanitizer runtime and lld. Leak reports are off: Qt
# keeps objects until exit.
#
# The test programs are built one after the other, each with all compile
# jobs, and each one's tests run (CTest label = program name) while the next
# builds; the tests of one program at a time, so the run never has more than
# PLOVAN_TEST_JOBS tests beside the build. shell_tests comes first: it needs
# nearly every library and its tests run longest, so that most of the test
# time lies under the build of the others. Once the build is done, the
# programs whose tests have not started run together with all compile jobs.
#
# What the build costs: for a large unit, clang's optimiser and the
# instrumentation at -O1 (at -O0 the instrumented tests run several times
# slower for half the compile time); for the many small ones, the headers,
# which each target therefore parses once into a precompiled header
# (cmake/SanitizerBuild.cmake). Debug information is line tables only, all a
# report's stack needs. The units are compiled one by one, not in the
# plain build's batches: a batch of eight instrumented units takes minutes of
# one core, and a library of a few batches leaves the other cores idle while
# everything behind it waits. lld links the test programs in a second or two
# where the default linker takes many. The test code itself is compiled at
# -O0 (cmake/PlovanHelpers.cmake). ccache keeps the objects between runs.
#
# The tests run several times slower under the sanitizers: their time limits
# and the bounds of their waits are six times the plain build's
# (PLOVAN_TEST_TIME_FACTOR, testing_support::timeFactor()). CTest starts the
# longest tests first; on a first run it takes their times from the plain
# build's last run, so that no long test starts at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PLOVAN_ASAN_DIR:-build-asan}
# Absolute from here on: the reports and logs are named by their full path.
case $BUILD_DIR in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
PLAIN_DIR=${PLOVAN_BUILD_DIR:-build}
JOBS=${PLOVAN_JOBS:-$(nproc)}
TEST_JOBS=${PLOVAN_TEST_JOBS:-$JOBS}
CC_BIN=${CC:-clang-14}
CXX_BIN=${CXX:-clang++-14}

missing=()
for p in clang-14 libclang-rt-14-dev lld-14; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "sanitize: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The reference data the tests read (the VIN database in the program
# folder's POLK) comes through set-up, as for the plain build; a plain build's
# copy saves the download, and set-up checks it against its pinned SHA-256.
plain_vpic=$PLAIN_DIR/bin/POLK
if [ -f "$plain_vpic/vpic.lite.db.sha256" ] && [ ! -f "$BUILD_DIR/bin/POLK/vpic.lite.db.sha256" ]; then
  mkdir -p "$BUILD_DIR/bin/POLK"
  cp "$plain_vpic/vpic.lite.db" "$plain_vpic/vpic.lite.db.sha256" "$BUILD_DIR/bin/POLK/"
fi
PLOVAN_BUILD_DIR="$BUILD_DIR" ./scripts/setup.sh

# -Wno-unknown-warning-option: the tree passes GCC-only warning switches.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -Wno-unknown-warning-option"
link_flags="-fsanitize=address,undefined -fuse-ld=lld"
# What clang needs beyond the flags: cmake/SanitizerBuild.cmake.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CC_BIN" -DCMAKE_CXX_COMPILER="$CXX_BIN" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" \
  -DCMAKE_PROJECT_INCLUDE="$PWD/cmake/SanitizerBuild.cmake" \
  -DPLOVAN_UNITY_BUILD=OFF -DPLOVAN_TEST_TIME_FACTOR=6 >/dev/null

# The CPU time of everything this shell has waited for, in seconds.
children_cpu() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($16 + $17) / hz }' "/proc/$$/stat"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The test programs the configured tree has, shell_tests first.
if [ -n "${PLOVAN_TEST_PROGRAMS:-}" ]; then
  read -r -a programs <<<"$PLOVAN_TEST_PROGRAMS"
else
  mapfile -t programs < <(ninja -C "$BUILD_DIR" -t targets all | grep -v '^cmake_' |
    sed -n 's/^\([a-z0-9_]*_tests\): phony$/\1/p' | sort -u |
    awk '$0 == "shell_tests" { print; next } { rest = rest $0 "\n" } END { printf "%s", rest }')
fi

cost_data=Testing/Temporary/CTestCostData.txt
if [ ! -f "$BUILD_DIR/$cost_data" ] && [ -f "$PLAIN_DIR/$cost_data" ]; then
  mkdir -p "$BUILD_DIR/Testing/Temporary"
  cp "$PLAIN_DIR/$cost_data" "$BUILD_DIR/$cost_data"
fi

reports="$BUILD_DIR/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0:log_path=$reports/ubsan"
test_log="$BUILD_DIR/sanitize-tests.log"
: >"$test_log"
queue="$BUILD_DIR/sanitize-queue"
rm -rf "$queue"
mkdir -p "$queue"

# The tests run beside the build, each program's once the build loop below
# says it is built (queue/<program>.built) or failed to build (.failed). While
# the build goes on, one program at a time, PLOVAN_TEST_JOBS tests at once.
# Once everything is built, the build's jobs are free: the programs not yet
# started run in one CTest run with that many tests at once, beside the
# program still running, so that CTest starts their longest tests first and no
# program waits for the last long test of the one before it.
run_tests_beside_build() {
  local program status=0
  for program in "${programs[@]}"; do
    while [ ! -e "$queue/$program.built" ] && [ ! -e "$queue/$program.failed" ]; do sleep 2; done
    [ ! -e "$queue/everything.built" ] && claim "$program" || break
    if [ -e "$queue/$program.failed" ]; then
      echo "sanitize: $program did not build; its tests were not run" | tee -a "$test_log"
      status=1
    else
      run_ctest "$TEST_JOBS" "$program" "$@" || status=1
    fi
  done
  return "$status"
}

run_tests_after_build() {
  local program status=0 left=()
  while [ ! -e "$queue/everything.built" ]; do sleep 2; done
  for program in "${programs[@]}"; do
    claim "$program" || continue
    if [ -e "$queue/$program.failed" ]; then
      echo "sanitize: $program did not build; its tests were not run" | tee -a "$test_log"
      status=1
    else
      left+=("$program")
    fi
  done
  if [ ${#left[@]} -gt 0 ]; then
    run_ctest "$JOBS" "${left[@]}" "$@" || status=1
  fi
  return "$status"
}

# Whether this runner is the first to take <program>'s tests.
claim() { mkdir "$queue/$1.claimed" 2>/dev/null; }

# run_ctest <jobs> <program...> [ctest arguments]: the tests of the programs
# (CTest label = program name); their output goes to the tests' log in one
# piece when they end.
run_ctest() {
  local jobs=$1 names=() label out rc=0
  shift
  while [ $# -gt 0 ] && [[ $1 == *_tests ]]; do names+=("$1"); shift; done
  label="^($(IFS='|'; echo "${names[*]}"))\$"
  out="$queue/${names[0]}.log"
  echo "sanitize: the tests of ${names[*]}"
  echo "sanitize: the tests of ${names[*]}" >"$out"
  (cd "$BUILD_DIR" && ctest -j "$jobs" --timeout 1800 --output-on-failure -L "$label" "$@") >>"$out" 2>&1 || rc=1
  flock "$test_log" cat "$out" >>"$test_log"
  return "$rc"
}

test_load=$(load)
test_start=$(date +%s)
run_tests_beside_build "$@" &
beside_pid=$!
run_tests_after_build "$@" &
after_pid=$!

build_load=$(load)
build_cpu=$(children_cpu)
build_start=$(date +%s)
built_ok=1
last=$((${#programs[@]} - 1))
for i in "${!programs[@]}"; do
  program=${programs[$i]}
  mark=built
  # -k 0: a unit that fails does not stop the others, so one run names them all.
  cmake --build "$BUILD_DIR" -j "$JOBS" --target "$program" -- -k 0 || { mark=failed; built_ok=0; }
  # Said before the last program's mark, so that its tests run with the rest.
  [ "$i" -ne "$last" ] || touch "$queue/everything.built"
  touch "$queue/$program.$mark"
done
build_wall=$(($(date +%s) - build_start))
build_cpu=$(awk -v a="$build_cpu" -v b="$(children_cpu)" 'BEGIN { print b - a }')
build_load="$build_load at the start, $(load) at the end"

status=0
wait "$beside_pid" || status=1
wait "$after_pid" || status=1
[ "$built_ok" -eq 1 ] || status=1
test_wall=$(($(date +%s) - test_start))
test_load="$test_load at the start, $(load) at the end"

echo
awk -v w="$build_wall" -v c="$build_cpu" -v j="$JOBS" -v l="$build_load" 'BEGIN {
  printf "build: %.1f min wall, %.1f CPU minutes, %d jobs (load %s)\n", w / 60, c / 60, j, l }'
awk -v w="$test_wall" -v a="$((test_wall - build_wall))" -v j="$TEST_JOBS" -v k="$JOBS" -v l="$test_load" 'BEGIN {
  printf "build and tests: %.1f min wall, of which %.1f min after the build; %d tests at once beside the build, %d after (load %s)\n", w / 60, a / 60, j, k, l }'
grep -E "^sanitize: .* did not build" "$test_log" || true
awk '/^sanitize: the tests of / { program = substr($0, 24) }
     /tests passed|No tests were found/ { print program ": " $0 }' "$test_log"
echo "Sanitizer reports (in $reports):"
if compgen -G "$reports/*" > /dev/null; then
  grep -h -E "runtime error:|ERROR: AddressSanitizer" "$reports"/* | sort | uniq -c | sort -rn
  [ "$status" -eq 0 ] && status=1
else
  echo "none"
fi
exit "$status"
