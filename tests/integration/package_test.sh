#!/usr/bin/env bash
# The Debian package built with CPack and unpacked into a temporary DESTDIR: its dependencies
# name the packages of the linked libraries, every installed part is in place, the installed
# vexa copies the product data into a new root and cuts the example sign exactly as the built
# one does, and the installed extension script finds the installed vexa.
set -euo pipefail
BUILD="$1"
SOURCE="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$work/package" >/dev/null
deb="$(ls "$work"/package/*.deb)"
dest="$work/destdir"
dpkg-deb -x "$deb" "$dest"

depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6serialport6 libcups2 libpugixml1v5 python3; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
for file in usr/bin/vexa usr/bin/lintel usr/lib/vexa/vexa usr/lib/vexa/lintel usr/lib/vexa/libvexaplot.so \
    usr/share/applications/vexa.desktop usr/share/icons/hicolor/scalable/apps/vexa.svg \
    usr/share/man/man1/vexa.1.gz usr/share/man/man1/lintel.1.gz \
    usr/share/inkscape/extensions/vexa/vexa_inkscape.py usr/share/inkscape/extensions/vexa/vexa_weed_quick.inx \
    usr/share/doc/vexa/examples/sign.svg; do
  [ -e "$dest/$file" ] || fail "the package lacks /$file"
done
zcat "$dest/usr/share/man/man1/vexa.1.gz" | grep -q 'vexa weed' || fail "the vexa man page lacks the weed command"
grep -q '^MimeType=image/svg+xml;$' "$dest/usr/share/applications/vexa.desktop" || fail "the desktop entry opens no SVG"
[ "$("$dest/usr/bin/lintel" --version)" = "$("$BUILD/bin/lintel" --version)" ] || fail "the installed lintel differs"

# The product data (the manufacturer presets among it) reaches a new root.
data="$dest/usr/share/vexa/root"
[ -f "$data/ini/AI/Plot/RIVO_manuf.ini" ] || fail "the package lacks the manufacturer presets"
root="$work/root"
mkdir -p "$root"
cp -r "$dest/usr/share/doc/vexa/examples/root/ini" "$root/"
VEXA_ROOT="$root" "$dest/usr/bin/vexa" cut "$dest/usr/share/doc/vexa/examples/sign.svg" \
  --plotter FILE --profile Vinyl > "$work/installed.txt" || fail "the installed vexa did not cut: $(cat "$work/installed.txt")"
(cd "$data" && find . -type f) | while read -r file; do
  cmp -s "$data/$file" "$root/$file" || fail "the product data file $file did not reach the root"
done

built="$work/built-root"
mkdir -p "$built"
cp -r "$SOURCE/examples/root/ini" "$built/"
VEXA_ROOT="$built" "$BUILD/bin/vexa" cut "$SOURCE/examples/sign.svg" --plotter FILE --profile Vinyl > /dev/null
cmp "$root/temp/temp.plt" "$built/temp/temp.plt" || fail "the installed vexa wrote another job than the built one"

# The installed vexa loads the installed library: its settings window opens and stays up (the
# deadline ends it), where a missing library would have ended the command at once.
set +e
env -u VEXA_PLUGIN QT_QPA_PLATFORM=offscreen VEXA_ROOT="$root" timeout 2 "$dest/usr/bin/vexa" --command 0 \
  "$dest/usr/share/doc/vexa/examples/sign.svg" > "$work/window.txt" 2>&1
code=$?
set -e
[ "$code" -eq 124 ] || fail "the installed vexa did not host the library (exit $code): $(cat "$work/window.txt")"

# The extension script, called as Inkscape calls it, runs the vexa installed beside it.
env -u VEXA_EXE PATH=/usr/bin:/bin VEXA_ROOT="$root" python3 "$dest/usr/share/inkscape/extensions/vexa/vexa_inkscape.py" \
  --mode=weed-quick --id=word --margins=5.0 "$dest/usr/share/doc/vexa/examples/sign.svg" > "$work/weeded.svg" \
  || fail "the installed extension failed"
grep -q 'stroke:#ff0000' "$work/weeded.svg" || fail "the installed extension wrote no weeding lines"
echo "package test: $(basename "$deb") installs and cuts the example sign"
