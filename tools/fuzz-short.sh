#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a fixed time (seconds, default 60) over its
# seed corpus, as many targets side by side as there are cores (so a slow input is not
# mistaken for a hang on a small machine). Any crash, leak or timeout fails the run. The rawfile
# target takes inputs of up to 4 MB (long tokens and long sections are found only there); the
# others 64 KB.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
cores=$(nproc)
for target in build-fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do sleep 1; done
    name=$(basename "$target" _fuzz)
    mkdir -p "$work/$name"
    seeds=$PWD/fuzz/corpus/$name
    [ -d "$seeds" ] || seeds=
    max_len=65536
    [ "$name" = rawfile ] && max_len=4194304
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len="$max_len" \
        -artifact_prefix="$work/$name-" "$work/$name" $seeds >"$work/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -Eo 'Done [0-9]+ runs' "$work/${names[$i]}.log" | tail -1), no failure"
    else
        echo "fuzz ${names[$i]}: FAILED"
        tail -40 "$work/${names[$i]}.log"
        status=1
    fi
done
exit $status
