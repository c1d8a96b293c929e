#!/usr/bin/env bash
# Installs the Debian packages Plovan needs. Idempotent: when every package is
# already present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the main-window screen test under a virtual display
  xvfb xauth
  # Qt 6: widgets, print support, SQLite driver
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  # tables
  libsqlite3-dev sqlite3
  # documents and images
  libpoppler-qt6-dev libqpdf-dev qpdf libtiff-dev libzip-dev libzint-dev
  # barcode reading in the print-out tests
  libzxing-dev
  libxml2-dev libxslt1-dev libxlsxwriter-dev
  # scanning, printing, crypto
  libsane-dev libsane1 libcups2-dev libssl-dev
  # fonts used by the print-outs
  fonts-liberation fonts-urw-base35 fonts-ocr-a
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
