#!/usr/bin/env bash
# Runs the simulator on every circuit of examples/ and writes the bundled rawfiles beside them
# (examples/NAME.cir -> examples/NAME.raw). Builds korva32 first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/korva32 ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target korva32
fi
for circuit in examples/*.cir; do
    result=${circuit%.cir}.raw
    build/korva32 "$circuit" -r "$result"
    echo "$circuit -> $result"
done
