#!/usr/bin/env bash
# Installs what is missing, builds, and starts Plovan on the default data root
# with the host stand-in. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec "${PLOVAN_BUILD_DIR:-build}/bin/plovan" "$@"
