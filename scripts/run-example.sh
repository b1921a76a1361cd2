#!/usr/bin/env bash
# Installs what the project needs, builds it and cuts the bundled example sign with the FILE
# plotter: the job lands in <root>/temp/temp.plt and a copy in <root>/sign.plt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VEXA_BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
export VEXA_ROOT="${VEXA_ROOT:-$BUILD_DIR/example-root}"
mkdir -p "$VEXA_ROOT"
cp -r examples/root/ini "$VEXA_ROOT/"
# The manufacturer presets the product ships.
cp plot/data/RIVO_manuf.ini "$VEXA_ROOT/ini/AI/Plot/"
"$BUILD_DIR/bin/vexa" info examples/sign.svg
"$BUILD_DIR/bin/vexa" cut examples/sign.svg --plotter FILE --profile Vinyl --out "$VEXA_ROOT/sign.plt"
