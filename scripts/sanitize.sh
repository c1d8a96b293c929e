#!/usr/bin/env bash
# Builds the tree with clang's address and undefined-behaviour sanitizers into
# build-asan/ (or $PLOVAN_ASAN_DIR) and runs the tests under them; every
# report lands in build-asan/sanitizer/ (one file per process) and the reports
# are summed up at the end. Not part of CI: a sanitizer run takes about four
# times as long as the plain one.
#
#   scripts/sanitize.sh                 # configure, build, run every test
#   scripts/sanitize.sh -R 'shell|host' # only the tests whose names match
#
# Needs clang-14 and libclang-rt-14-dev (apt-get install clang-14
# libclang-rt-14-dev). Leak reports are off: Qt keeps objects until exit.
# The tests run several times slower under the sanitizers: their time limits
# are six times the plain build's (PLOVAN_TEST_TIME_FACTOR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PLOVAN_ASAN_DIR:-build-asan}
JOBS=${PLOVAN_JOBS:-4}
CC_BIN=${CC:-clang-14}
CXX_BIN=${CXX:-clang++-14}
# The reference data the tests read (the VIN database in the program
# folder's POLK) comes through set-up, as for the plain build; a plain build's
# copy saves the download, and set-up checks it against its pinned SHA-256.
plain_vpic=${PLOVAN_BUILD_DIR:-build}/bin/POLK
if [ -f "$plain_vpic/vpic.lite.db.sha256" ] && [ ! -f "$BUILD_DIR/bin/POLK/vpic.lite.db.sha256" ]; then
  mkdir -p "$BUILD_DIR/bin/POLK"
  cp "$plain_vpic/vpic.lite.db" "$plain_vpic/vpic.lite.db.sha256" "$BUILD_DIR/bin/POLK/"
fi
PLOVAN_BUILD_DIR="$BUILD_DIR" ./scripts/setup.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
# What clang needs beyond the flags: cmake/SanitizerBuild.cmake.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$CC_BIN" -DCMAKE_CXX_COMPILER="$CXX_BIN" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_PROJECT_INCLUDE="$PWD/cmake/SanitizerBuild.cmake" \
  -DPLOVAN_TEST_TIME_FACTOR=6 >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

reports="$PWD/$BUILD_DIR/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0:log_path=$reports/ubsan"
status=0
(cd "$BUILD_DIR" && ctest -j "$JOBS" --timeout 1800 --output-on-failure "$@") || status=$?

echo
echo "Sanitizer reports (in $reports):"
if compgen -G "$reports/*" > /dev/null; then
  grep -h -E "runtime error:|ERROR: AddressSanitizer" "$reports"/* | sort | uniq -c | sort -rn
  [ "$status" -eq 0 ] && status=1
else
  echo "none"
fi
exit "$status"
