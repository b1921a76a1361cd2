#!/usr/bin/env bash
# Peak resident memory of each command divided by the SVG file's size, on generated lettering:
# the figures behind the table of app/DocumentMemoryNeed.cpp. Batch commands are measured with
# /usr/bin/time -v; windows (offscreen) by their VmHWM once it has stood still for 4 s, then ended.
# Windows are shown as they open; their heaviest buttons are not pressed here (the plot window's
# peak with its Print/Cut: bench_plot_ui).
#   bench/memory-factors.sh VEXA GENERATOR [GLYPHS]   (default 100000)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "Usage: $0 VEXA GENERATOR [GLYPHS]" >&2
  exit 2
fi
vexa=$(realpath "$1")
gen=$(realpath "$2")
glyphs=${3:-100000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/ini/AI/Plot"
printf '[FILE]\nHPGLDEV=,\nRotateAxis=0\nMediaWidth=3000\n' >"$root/ini/AI/Plot/DARED4.ini"
printf '[s0f0]\nCurveQualityCombo=1\nSortCombo=0\nSortBlockHeight=100\nChangeFirstPointCombo=0\n[s2f1]\nCurveQualityCombo=1\nSortCombo=2\nSortBlockHeight=100\nChangeFirstPointCombo=1\nCloseCurve=1\nCloseCurveVal=1\n' \
  >"$root/ini/AI/Plot/RIVOPROFILESR4.ini"
svg="$work/lettering.svg"
"$gen" "$glyphs" "$svg" >/dev/null
size=$(stat -c %s "$svg")
export VEXA_ROOT=$root VEXA_MEMORY_LIMIT=unlimited QT_QPA_PLATFORM=offscreen
echo "$glyphs glyphs, $size bytes of SVG"

ratio() { awk -v kb="$1" -v size="$size" 'BEGIN { printf "%.1f", kb * 1024 / size }'; }

batch() {
  local kb
  kb=$(/usr/bin/time -f %M "$vexa" "$@" 2>&1 >/dev/null | tail -1)
  local what="$*"
  printf '%-66s %9s kB  %5s\n' "${what//$work\//}" "$kb" "$(ratio "$kb")"
}

window() {
  "$vexa" "$@" >/dev/null 2>&1 &
  local pid=$! last=0 same=0 hwm
  while kill -0 "$pid" 2>/dev/null && [ $same -lt 8 ]; do
    sleep 0.5
    hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$hwm" ] || break
    if [ "$hwm" = "$last" ]; then same=$((same + 1)); else same=0; last=$hwm; fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local what="$* (window)"
  printf '%-66s %9s kB  %5s\n' "${what//$work\//}" "$last" "$(ratio "$last")"
}

batch info "$svg"
batch info "$svg" --job
batch cut "$svg" --plotter FILE --profile s0f0
batch cut "$svg" --plotter FILE --profile s2f1
batch cut "$svg" --plotter FILE --profile s0f0 --align center
batch preview "$svg" --plotter FILE --profile s2f1 -o "$work/sheet.png"
batch preview "$svg" --plotter FILE --profile s2f1 --knife-way -o "$work/sheet.png"
batch estimate "$svg"
batch weed "$svg" --lines -o "$work/weeded.svg"
batch weed "$svg" --boxes -o "$work/weeded.svg"
window open "$svg"
for code in 0 1 5 6; do window --command "$code" "$svg"; done
