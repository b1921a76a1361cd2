#!/usr/bin/env bash
# Builds the Debian package of Vexa into build/package/ (or $VEXA_BUILD_DIR/package/).
# Its dependencies are the Debian packages of the shared libraries the programs link.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VEXA_BUILD_DIR:-build}"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR/package" >/dev/null
ls -1 "$BUILD_DIR"/package/*.deb
