#!/usr/bin/env bash
# Runs every GoogleTest binary of the default build once with its tests in random order, so a
# test that leans on state left by another shows up.
set -euo pipefail
cd "$(dirname "$0")/../build"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
for t in ./*_tests; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
    if "$t" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$logs/$name.log" 2>&1; then
        echo "shuffled $name (seed $seed): passed"
    else
        echo "shuffled $name (seed $seed): FAILED"
        tail -40 "$logs/$name.log"
        status=1
    fi
done
exit $status
