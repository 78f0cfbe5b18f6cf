#!/usr/bin/env bash
# Runs every GoogleTest binary of the default build once with its tests in random order, so a
# test that leans on state left by another shows up.
#
#   tools/shuffled-tests.sh [--load N] [--runs N] [--ctest]
#
# --load N   N busy loops run beside the tests (as on a loaded CI machine), ended afterwards
# --runs N   the whole round N times; the summary counts the rounds that failed
# --ctest    each round also runs the whole CTest suite (widget and X server tests included)
#            in random order, eight at a time
set -euo pipefail
cd "$(dirname "$0")/../build"

load=0 runs=1 with_ctest=0
while [ $# -gt 0 ]; do
    case $1 in
        --load) load=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --ctest) with_ctest=1; shift ;;
        *) echo "usage: $0 [--load N] [--runs N] [--ctest]" >&2; exit 2 ;;
    esac
done

logs=$(mktemp -d)
busy=()
stop_load() {
    local pid
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$logs"
}
trap stop_load EXIT
for ((i = 0; i < load; i++)); do
    (while :; do :; done) &
    busy+=($!)
done

# One round: every binary shuffled, then (with --ctest) the whole suite. 0 when all passed.
round() {
    local status=0 t name seed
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
    if [ "$with_ctest" = 1 ]; then
        if ctest -j8 --schedule-random --output-on-failure >"$logs/ctest.log" 2>&1; then
            echo "ctest: $(grep 'tests passed' "$logs/ctest.log")"
        else
            echo "ctest: FAILED"
            grep -E -A25 '\*\*\*(Failed|Timeout|Exception)' "$logs/ctest.log" || true
            grep -E 'tests passed' "$logs/ctest.log" || true
            status=1
        fi
    fi
    return $status
}

failed=0
for ((r = 1; r <= runs; r++)); do
    [ "$runs" -gt 1 ] && echo "== round $r of $runs (load $load)"
    round || failed=$((failed + 1))
done
[ "$runs" -gt 1 ] && echo "rounds failed: $failed of $runs (load $load)"
[ "$failed" -eq 0 ]
