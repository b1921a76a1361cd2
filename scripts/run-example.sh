#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VEXA_BUILD_DIR:-build}"
export VEXA_ROOT="${VEXA_ROOT:-$PWD/$BUILD_DIR/example-root}"
"$BUILD_DIR/bin/vexa" info examples/sign.svg
