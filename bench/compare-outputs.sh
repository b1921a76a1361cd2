#!/usr/bin/env bash
# Runs two vexa programs on the same generated lettering and compares every output byte for
# byte: temp.plt and the messages of `vexa cut` for a FILE plotter and a knife plotter in every
# sorting mode (also with narrow bands, where the ring relocation runs) and start-point mode
# with the closing overlap, the documents `vexa weed --lines` / `--boxes` write and the
# messages of `vexa estimate`.
#   bench/compare-outputs.sh OLD_VEXA NEW_VEXA GENERATOR [SIZES...]   (default 1000 10000 100000)
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "Usage: $0 OLD_VEXA NEW_VEXA GENERATOR [SIZES...]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
gen=$(realpath "$3")
shift 3
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/ini/AI/Plot" "$work/old" "$work/new"
printf '[FILE]\nHPGLDEV=,\nRotateAxis=0\nMediaWidth=3000\n[KNIFE]\nHPGLDEV=,\nKnifeOffset=0.25\nRotateAxis=1\nOneComandPerCurve=1\nScaleFactorX=99.7\nScaleFactorY=100.2\nSaveToFile=1\nMediaWidth=3000\n' \
  >"$root/ini/AI/Plot/DARED4.ini"
profiles=()
: >"$root/ini/AI/Plot/RIVOPROFILESR4.ini"
for band in 100 5; do
  for sort in 0 1 2; do
    [ "$band" = 5 ] && [ "$sort" != 2 ] && continue
    for start in 0 1 2; do
      name="s${sort}f${start}b${band}"
      profiles+=("$name")
      printf '[%s]\nCurveQualityCombo=1\nSortCombo=%s\nSortBlockHeight=%s\nChangeFirstPointCombo=%s\nCloseCurve=1\nCloseCurveVal=1\n' \
        "$name" "$sort" "$band" "$start" >>"$root/ini/AI/Plot/RIVOPROFILESR4.ini"
    done
  done
done

# Runs one program over every case; outputs go to $2 (the root is the same for both programs,
# so the messages name the same paths).
run_all() {
  local vexa=$1 out=$2
  for n in "${sizes[@]}"; do
    local svg="$work/lettering_$n.svg"
    for plotter in FILE KNIFE; do
      for profile in "${profiles[@]}"; do
        local tag="${n}_${plotter}_${profile}"
        VEXA_ROOT=$root "$vexa" cut "$svg" --plotter "$plotter" --profile "$profile" --out "$work/copy.plt" \
          >"$out/$tag.messages" 2>&1 || echo "exit $?" >>"$out/$tag.messages"
        cp "$root/temp/temp.plt" "$out/$tag.plt"
      done
    done
    for mode in lines boxes; do
      VEXA_ROOT=$root "$vexa" weed "$svg" "--$mode" --separators both --bound-box -o "$work/weed.svg" \
        >"$out/${n}_weed_$mode.messages" 2>&1 || echo "exit $?" >>"$out/${n}_weed_$mode.messages"
      mv "$work/weed.svg" "$out/${n}_weed_$mode.svg"
    done
    for method in plotter laser; do
      VEXA_ROOT=$root "$vexa" estimate "$svg" --method "$method" >"$out/${n}_estimate_$method.messages" 2>&1 ||
        echo "exit $?" >>"$out/${n}_estimate_$method.messages"
    done
  done
}

for n in "${sizes[@]}"; do "$gen" "$n" "$work/lettering_$n.svg"; done
run_all "$old" "$work/old"
run_all "$new" "$work/new"
files=0
differ=0
for f in "$work/old"/*; do
  files=$((files + 1))
  if ! cmp -s "$f" "$work/new/$(basename "$f")"; then
    echo "differs: $(basename "$f")"
    differ=$((differ + 1))
  fi
done
echo "$files files compared, $differ differ"
[ "$differ" -eq 0 ]
