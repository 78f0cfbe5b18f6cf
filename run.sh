#!/usr/bin/env bash
# Installs what is missing, builds marvik and runs it on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
build/marvik -s examples/demo.mvk
