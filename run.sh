#!/usr/bin/env bash
# Installs what is missing, builds, and starts marvik32 on the bundled rawfile with a plot drawn;
# without a display it runs the terminal program on the bundled examples instead: the demo script,
# then a plot of two vectors of the bundled rawfile, written to out/rc-lowpass.png.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
# With a display: the window program on the bundled rawfile, its AC response already drawn.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/marvik32 -c 'plot db(v(out))' examples/rc-lowpass.raw
fi
echo "run.sh: no display, so the terminal program runs instead of marvik32"
build/marvik -s examples/demo.mvk
mkdir -p out
build/marvik examples/rc-lowpass.raw -c 'set curplot = tran1' -c 'plot v(out) v(in)' \
    -o out/rc-lowpass.png
echo "wrote out/rc-lowpass.png"
