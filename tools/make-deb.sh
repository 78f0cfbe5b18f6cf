#!/usr/bin/env bash
# Builds the Debian package marvik32_<version>_amd64.deb from a build tree and checks it with
# lintian (when installed; under CI it must be), failing on any error lintian reports.
# Usage: tools/make-deb.sh [--no-build] [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR  the build tree (default: build, configured and built by the default preset)
#   OUT_DIR    where the package is put (default: BUILD_DIR/package)
#   --no-build pack the tree as it is (the tests use it: they run after the build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_first=1
if [ "${1:-}" = --no-build ]; then
    build_first=0
    shift
fi
build=${1:-$root/build}
out=${2:-$build/package}
if [ "$build_first" = 1 ]; then
    if [ "$build" = "$root/build" ]; then
        (cd "$root" && cmake --preset default >/dev/null)
    fi
    cmake --build "$build" -j"$(nproc)"
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
# cpack stages the tree under OUT_DIR/_CPack_Packages; the package lands in OUT_DIR.
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log" >&2
    echo "make-deb.sh: cpack failed" >&2
    exit 1
}
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/marvik32_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "make-deb.sh: cpack wrote no package into $out" >&2; exit 1; }
if command -v lintian >/dev/null; then
    # Errors fail the package; warnings are shown for the reader to judge.
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
    [ -n "$report" ] && printf '%s\n' "$report" >&2
    if printf '%s\n' "$report" | grep -q '^E: '; then
        echo "make-deb.sh: lintian reports errors in $deb" >&2
        exit 1
    fi
elif [ -n "${CI:-}" ]; then
    echo "make-deb.sh: lintian is not installed (tools/install-deps.sh)" >&2
    exit 1
fi
echo "$deb"
