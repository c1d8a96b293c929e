#!/usr/bin/env bash
# Installs what is missing, builds, checks that the changed units compile
# alone, and runs every test headless. Fails on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
# The units and headers of the last change compiled alone with clang: a
# missing include the build's batches hide, or code only GCC takes, fails
# here. Only the change's own files (the whole tree takes the better part of
# an hour on two cores; ccache keeps what did not change).
if git rev-parse -q --verify 'HEAD^' >/dev/null; then
  ./scripts/check-units.sh --changed 'HEAD^'
fi
export QT_QPA_PLATFORM=offscreen
cd "${PLOVAN_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
