#!/usr/bin/env bash
# Draws every window of the product on a real X server (Xvfb) into docs/screenshots/.
# Each layer with windows builds a program build/bin/screens_<layer> that takes the output
# folder and a scale in percent and writes one PNG per window: <window>@<scale>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${VEXA_BUILD_DIR:-build}"
OUT="docs/screenshots"
mkdir -p "$OUT"
export QT_QPA_PLATFORM=xcb
# A fixed root, so that paths the windows show are the same in every run of the pictures.
export VEXA_ROOT="/tmp/vexa-screenshots"
rm -rf "$VEXA_ROOT"
mkdir -p "$VEXA_ROOT"
trap 'rm -rf "$VEXA_ROOT"' EXIT
cp -r examples/root/. "$VEXA_ROOT/"
cp plot/data/RIVO_manuf.ini "$VEXA_ROOT/ini/AI/Plot/"
shopt -s nullglob
programs=("$BUILD_DIR"/bin/screens_*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "screenshots: no window programs built" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  for scale in 100 150; do
    echo "screenshots: $(basename "$program") at $scale %"
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$OUT" "$scale"
  done
done
ls -1 "$OUT"
