#!/usr/bin/env bash
# Runs the built tests headless with the machine's date moved on, so that a
# test or a rule that reads the wall clock where it should not shows:
#   scripts/test-future-date.sh                     a year on (+365d)
#   scripts/test-future-date.sh +730d               two years on
#   scripts/test-future-date.sh +816d -R StationLock   (from 2026-12-18: 2029-03-14)
# The first argument is a libfaketime offset; the rest go to ctest. Give an
# offset, not a moment ("@2029-03-14 10:00:00"): libfaketime moves a time
# given to a file back by an offset only.
# Only the wall clock moves, as when a machine's date is set: the monotonic
# clock is left alone (FAKETIME_DONT_FAKE_MONOTONIC; moved, a timed wait the
# C++ library hands to the kernel on it would last the whole offset), and a
# time given to a file is moved back as the times the system stamps files
# with are (FAKE_UTIME; without it a file touched "now" reads the offset
# ahead), so that stat's file times and the clock agree as on a real machine.
# libfaketime leaves the times statx reports (Qt's file times) unmoved: there
# the file system's clock runs the offset behind the station's.
set -euo pipefail
cd "$(dirname "$0")/.."
lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
if [ ! -f "$lib" ]; then
  echo "test-future-date: installing faketime"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends faketime
fi
when=${1:-+365d}
[ $# -gt 0 ] && shift
cd "${PLOVAN_BUILD_DIR:-build}"
FAKETIME="$when" FAKETIME_DONT_FAKE_MONOTONIC=1 FAKE_UTIME=1 LD_PRELOAD="$lib" QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j "${TEST_JOBS:-4}" --timeout 600 "$@"
