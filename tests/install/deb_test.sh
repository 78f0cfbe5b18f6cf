#!/usr/bin/env bash
# Builds the Debian package from the build tree (tools/make-deb.sh, lintian included when
# installed), unpacks it into a throw-away root and checks it there: its name and Depends, the
# installed terminal program run with no library path of the build (its --version and a PNG
# through the installed picture module), the manual pages, the copyright file and the desktop
# entry (desktop-file-validate).
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
src=$1
build=$2
version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/marvik-deb-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        [ -n "${CI:-}" ] && { echo "FAIL: $tool is not installed"; exit 1; }
        echo "SKIP: $tool is not installed (tools/install-deps.sh)"
        exit 77
    fi
done

"$src/tools/make-deb.sh" --no-build "$build" "$work/out" >"$work/make.log" 2>&1 ||
    { cat "$work/make.log"; echo "FAIL: tools/make-deb.sh"; exit 1; }
deb=$work/out/marvik32_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6gui6 zlib1g; do
    [[ $depends == *"$lib ("* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = marvik32 ] || fail "package name"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/marvik usr/bin/marvik32 usr/lib/marvik/marvik_pictures.so \
         usr/share/man/man1/marvik.1.gz usr/share/man/man1/marvik32.1.gz \
         usr/share/bash-completion/completions/marvik usr/share/marvik32/marvik.html \
         usr/share/icons/hicolor/scalable/apps/marvik32.svg \
         usr/share/mime/packages/marvik32-rawfile.xml usr/share/doc/marvik32/changelog.gz; do
    [ -f "$root/$f" ] || fail "the package lacks /$f"
done
if [ -x "$build/korva32" ]; then
    for f in usr/bin/korva32 usr/share/man/man1/korva32.1.gz \
             usr/share/bash-completion/completions/korva32; do
        [ -f "$root/$f" ] || fail "the package lacks /$f"
    done
fi
copyright=$root/usr/share/doc/marvik32/copyright
grep -q '^License: Expat$' "$copyright" && grep -q 'Permission is hereby granted' "$copyright" ||
    fail "the copyright file does not carry the licence"

# The installed program from a folder of its own, nothing of the build on its paths.
cd "$work" || exit 1
run() { env -u LD_LIBRARY_PATH -u LD_PRELOAD "$root/usr/bin/marvik" "$@"; }
[ "$(run --version)" = "marvik 3e2" ] || fail "the installed marvik --version: $(run --version 2>&1)"
printf 'Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\nNo. Points: 2\nVariables:\n\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n0\t0\n\t0\n1\t1\n\t1\n' >ramp.raw
run ramp.raw -c 'plot v(a)' -o ramp.png >run.log 2>&1 || { cat run.log; fail "the installed marvik -o"; }
[ "$(od -An -c -j1 -N3 ramp.png 2>/dev/null | tr -d ' ')" = "PNG" ] ||
    fail "the installed marvik wrote no PNG"

# The Python module where Debian's Python looks, reading a file with numpy arrays.
if [ -f "$build/python/"marvik.*.so ]; then
    module=$(ls "$root"/usr/lib/python3/dist-packages/marvik.*.so 2>/dev/null)
    [ -n "$module" ] || fail "the package lacks the Python module in /usr/lib/python3/dist-packages"
    got=$(env -u LD_LIBRARY_PATH PYTHONPATH="$root/usr/lib/python3/dist-packages" \
        PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
        'import marvik, sys; p = marvik.load(sys.argv[1])[0]; print(marvik.__file__, p["v(a)"].sum())' \
        ramp.raw 2>&1)
    [ "$got" = "$module 1.0" ] || fail "the installed Python module: $got"
fi

desktop=$root/usr/share/applications/marvik32.desktop
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
elif [ -n "${CI:-}" ]; then
    fail "desktop-file-validate is not installed"
fi

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") checked"
exit $((failures > 0))
