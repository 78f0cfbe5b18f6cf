#!/usr/bin/env bash
# Installs what is missing, builds marvik and runs it on the bundled examples: the demo script,
# then a plot of two vectors of the bundled rawfile, written to out/rc-filter.png.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
build/marvik -s examples/demo.mvk
mkdir -p out
build/marvik examples/rc-filter.raw -c 'set curplot = tran1' -c 'plot v(out) v(in)' \
    -o out/rc-filter.png
echo "wrote out/rc-filter.png"
