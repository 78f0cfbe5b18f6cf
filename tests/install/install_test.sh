#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks the installed tree: the
# programs, the help, the desktop entry (desktop-file-validate), the MIME type (xmllint when
# present) and every icon size with the pixel size its folder names.
# Usage: install_test.sh BUILD_DIR CMAKE "ICON SIZES"
set -u
build=$1
cmake=$2
sizes=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/marvik-install-XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() {  # a checking tool: missing is a failure under CI, else the test is skipped
    command -v "$1" >/dev/null && return 0
    if [ -n "${CI:-}" ]; then fail "$1 is not installed"; return 1; fi
    echo "SKIP: $1 is not installed (tools/install-deps.sh)"; exit 77
}

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

for f in bin/marvik share/applications/marvik32.desktop share/mime/packages/marvik32-rawfile.xml \
         share/icons/hicolor/scalable/apps/marvik32.svg share/marvik32/marvik.html; do
    [ -f "$prefix/$f" ] || fail "missing $f"
done
for p in marvik32 korva32; do
    if [ -f "$build/$p" ] || [ -f "$build/src/sim/$p" ]; then
        [ -x "$prefix/bin/$p" ] || fail "missing bin/$p"
    fi
done
[ "$("$prefix/bin/marvik" --version)" = "marvik 3e2" ] || fail "installed marvik does not run"
# The installed program finds its picture writer in the installed tree.
if [ -f "$build/marvik_pictures.so" ]; then
    printf 'Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\nNo. Points: 2\nVariables:\n\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n0\t0\n\t0\n1\t1\n\t1\n' >"$prefix/ramp.raw"
    "$prefix/bin/marvik" "$prefix/ramp.raw" -c 'plot v(a)' -o "$prefix/ramp.png" >/dev/null 2>&1 ||
        fail "installed marvik writes no pictures"
    [ "$(od -An -c -j1 -N3 "$prefix/ramp.png" 2>/dev/null | tr -d ' ')" = "PNG" ] ||
        fail "installed marvik wrote no PNG"
fi

desktop=$prefix/share/applications/marvik32.desktop
if need desktop-file-validate; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
fi
grep -qx 'Exec=marvik32 %F' "$desktop" || fail "Exec line"
grep -qx 'Icon=marvik32' "$desktop" || fail "Icon line"
grep -qx 'MimeType=application/x-korva-rawfile;' "$desktop" || fail "MimeType line"

mime=$prefix/share/mime/packages/marvik32-rawfile.xml
if command -v xmllint >/dev/null; then
    xmllint --noout "$mime" || fail "xmllint: the MIME file is not well-formed"
    q() { xmllint --xpath "$1" "$mime" 2>/dev/null; }
    ns='/*[local-name()="mime-info"]/*[local-name()="mime-type"]'
    [ "$(q "string($ns/@type)")" = "application/x-korva-rawfile" ] || fail "MIME type name"
    [ "$(q "string($ns/*[local-name()=\"glob\"]/@pattern)")" = "*.raw" ] || fail "MIME glob"
    m="$ns/*[local-name()=\"magic\"]/*[local-name()=\"match\"]"
    [ "$(q "string($m/@value)")" = "Title:" ] || fail "MIME magic value"
    [ "$(q "string($m/@offset)")" = "0" ] || fail "MIME magic offset"
    [ "$(q "string($m/@type)")" = "string" ] || fail "MIME magic type"
else
    echo "note: xmllint not installed, the MIME file is not checked"
fi

if [ -f "$build/render_icon" ]; then
    for s in $sizes; do
        png=$prefix/share/icons/hicolor/${s}x${s}/apps/marvik32.png
        [ -f "$png" ] || { fail "missing icon ${s}x${s}"; continue; }
        # The width and height of a PNG stand big-endian at bytes 16 and 20.
        got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
        [ "$got" = "${s}x${s}" ] || fail "icon ${s}x${s} is $got"
    done
fi

[ "$failures" -eq 0 ] && echo "installed tree checked in $prefix"
exit $((failures > 0))
