#!/usr/bin/env bash
# What a fresh clone costs to build and test: clones a commit of this
# repository (HEAD unless given) into a temporary folder, runs its set-up,
# builds it the way scripts/build.sh does with ccache off, runs the tests the
# way scripts/test.sh does, and prints the build's CPU minutes (user + system),
# its wall time, the test run's wall time and the slowest tests.
#
# Usage: scripts/build-cost.sh [--ccache] [commit]
#   --ccache  leave ccache on (run twice to see a warm cache's build)
# Jobs follow nproc, so `taskset -c 0,1 scripts/build-cost.sh` measures two
# cores. PLOVAN_BUILD_TYPE is passed on to the build.
set -euo pipefail
cd "$(dirname "$0")/.."
use_ccache=0
if [ "${1:-}" = "--ccache" ]; then
  use_ccache=1
  shift
fi
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
clone_start=$(date +%s.%N)
git clone -q --no-checkout . "$work/src"
git -C "$work/src" checkout -q "$commit"
# The VIN database of this tree's build saves the clone's set-up a download;
# set-up checks it against its pinned SHA-256 either way.
if [ -f build/bin/POLK/vpic.lite.db.sha256 ]; then
  mkdir -p "$work/src/build/bin/POLK"
  cp build/bin/POLK/vpic.lite.db build/bin/POLK/vpic.lite.db.sha256 "$work/src/build/bin/POLK/"
fi
"$work/src/scripts/setup.sh" >/dev/null

cd "$work/src"
[ "$use_ccache" = 1 ] || export CCACHE_DISABLE=1
unset PLOVAN_BUILD_DIR
/usr/bin/time -f '%e %U %S' -o "$work/build.time" ./scripts/build.sh >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; exit 1; }

export QT_QPA_PLATFORM=offscreen
test_start=$(date +%s.%N)
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600 >"$work/test.log" 2>&1) ||
  { grep -A3 -E "\*\*\*Failed|Failed  |Timeout" "$work/test.log" | tail -60; tail -20 "$work/test.log"; exit 1; }
test_end=$(date +%s.%N)

read -r wall user sys <"$work/build.time"
echo "commit $(git rev-parse --short HEAD) on $(nproc) cores, ccache $([ "$use_ccache" = 1 ] && echo on || echo off)"
echo "machine load (1, 5, 15 min): $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
awk -v w="$wall" -v u="$user" -v s="$sys" -v c0="$clone_start" -v t0="$test_start" -v t1="$test_end" 'BEGIN {
  printf "build: %.1f CPU minutes (user %.1f + system %.1f), %.1f min wall\n", (u + s) / 60, u / 60, s / 60, w / 60
  printf "tests: %.1f min wall\n", (t1 - t0) / 60
  printf "clone to green (set-up included): %.1f min wall\n", (t1 - c0) / 60 }'
grep -E "tests passed|tests failed" "$work/test.log" || true
echo "slowest tests:"
grep -E "Test +#[0-9]+: " "$work/test.log" | sed -E 's/.*#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' |
  sort -rn | head -8 | awk '{ printf "  %6.1f s  %s\n", $1, $2 }'
