#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Fails on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${PLOVAN_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
