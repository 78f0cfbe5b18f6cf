#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Under CI (CI set) warnings
# are errors.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset default -DMARVIK_WERROR="$werror" >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)"
