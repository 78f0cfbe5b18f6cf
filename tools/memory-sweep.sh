#!/usr/bin/env bash
# Runs the terminal program under address-space limits (prlimit --as) over a generated rawfile
# of 192 MB (3 vectors of 8,000,000 points), 15 workflows by 15 limits from 300 MB to 1 GB,
# and prints per cell whether the run finished without error ("ok"), failed with a report
# ("rep": not enough memory, or a size out of range) or ended abnormally ("ABORT": a signal, or
# "Out of memory" on standard error). Exits 1 when any cell aborted.
#   tools/memory-sweep.sh [MARVIK] [JOBS]
set -uo pipefail
cd "$(dirname "$0")/.."
marvik=$(realpath "${1:-build/marvik}")
jobs=${2:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/big.raw" <<'PY'
import array, sys
n = 8_000_000
with open(sys.argv[1], "wb") as f:
    f.write(b"Title: memory sweep\nDate: Thu Dec 24 12:00:00  2026\n"
            b"Plotname: Transient Analysis\nFlags: real\nNo. Variables: 3\n"
            b"No. Points: %d\nVariables:\n\t0\ttime\ttime\n\t1\tv(1)\tvoltage\n"
            b"\t2\tv(2)\tvoltage\nBinary:\n" % n)
    step = 200_000
    for start in range(0, n, step):
        a = array.array("d")
        for i in range(start, start + step):
            a.extend((i * 1e-9, (i % 1000) * 1e-3, ((i * 7) % 1000) * 1e-3))
        f.write(a.tobytes())
PY

big=$work/big.raw
# name|picture file or empty|command lines separated by ";;" (@ stands for the cell's tag)
workflows=(
    "load||version"
    "load twice||load-twice"
    "let a = v(1)||let a = v(1)"
    "let a = v(1)*1||let a = v(1)*1"
    "let a = v(1)+v(2)||let a = v(1)+v(2)"
    "interpolate||let a = interpolate(v(1))"
    "unitvec(1.8e9)||let a = unitvec(1.8e9)"
    "vector(6e7)||let a = vector(60000000)"
    "plot v(1)|p@.png|plot v(1)"
    "plot v(1) v(2)|q@.svg|plot v(1) v(2)"
    "write||write $work/w@.raw"
    "write text v(1)||set filetype=ascii;;write $work/t@.raw v(1)"
    "fourier||fourier 1e5 v(1)"
    "display||display"
    "linearize||linearize"
)
limits=()
for ((mb = 300; mb <= 1000; mb += 50)); do limits+=("$mb"); done

run_cell() {  # workflow-index limit-MB
    local i=$1 mb=$2 tag="_${1}_${2}" rest picture lines args=("$big") line out rc
    rest=${workflows[$i]#*|}
    picture=${rest%%|*}
    lines=${rest#*|}
    lines=${lines//@/$tag}
    [ -n "$picture" ] && args+=(-o "$work/${picture//@/$tag}")
    if [ "$lines" = load-twice ]; then
        args+=("$big" -c version)
    else
        while [ -n "$lines" ]; do
            line=${lines%%;;*}
            args+=(-c "$line")
            [ "$line" = "$lines" ] && break
            lines=${lines#*;;}
        done
    fi
    out=$(timeout 600 prlimit --as=$((mb * 1024 * 1024)) "$marvik" "${args[@]}" 2>&1 \
              >/dev/null </dev/null)
    rc=$?
    rm -f "$work"/*"$tag".*
    if ((rc > 128)) || grep -q "^Out of memory" <<<"$out"; then
        echo "$i $mb ABORT $rc"
        printf '%s\n' "$out" | tail -3 >"$work/abort$tag.log"
    elif grep -q "^Error" <<<"$out"; then
        echo "$i $mb rep $rc"
    else
        echo "$i $mb ok $rc"
    fi
}
export -f run_cell
export marvik big work
for i in "${!workflows[@]}"; do
    for mb in "${limits[@]}"; do echo "$i $mb"; done
done >"$work/cells"

# Each cell runs in a shell of its own, which reads the workflow table again.
declare -p workflows >"$work/table"
xargs -P "$jobs" -L 1 bash -c 'source "$work/table"; run_cell "$0" "$1"' <"$work/cells" \
    >"$work/results"

printf '%-18s' "workflow \\ MB"
for mb in "${limits[@]}"; do printf '%6s' "$mb"; done
echo
aborted=0
for i in "${!workflows[@]}"; do
    printf '%-18s' "${workflows[$i]%%|*}"
    for mb in "${limits[@]}"; do
        r=$(awk -v i="$i" -v m="$mb" '$1 == i && $2 == m { print $3 }' "$work/results")
        [ "$r" = ABORT ] && aborted=$((aborted + 1))
        printf '%6s' "${r:-?}"
    done
    echo
done
echo "cells: $(wc -l <"$work/results"), aborted: $aborted"
for log in "$work"/abort_*.log; do
    [ -e "$log" ] || continue
    i=${log##*abort_}
    i=${i%%_*}
    echo "-- ${workflows[$i]%%|*} (${log##*_}):" | sed 's/\.log)/ MB)/'
    sed 's/^/   /' "$log"
done
((aborted == 0))
