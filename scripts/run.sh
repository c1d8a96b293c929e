#!/usr/bin/env bash
# Installs what is missing, builds, and starts Plovan with the host stand-in on
# a data root inside the build folder (or $PLOVAN_COMMON_DATA when set). On a
# data root without companies the demonstration company is set up.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR=${PLOVAN_BUILD_DIR:-build}
export PLOVAN_COMMON_DATA=${PLOVAN_COMMON_DATA:-$PWD/$BUILD_DIR/data}
mkdir -p "$PLOVAN_COMMON_DATA"
exec "$BUILD_DIR/bin/plovan" --demo-company "$@"
