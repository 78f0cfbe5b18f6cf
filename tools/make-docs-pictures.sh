#!/bin/sh
# Regenerates the README's pictures in docs/: a transient and a polar AC plot that
# `marvik -o` draws from a small demonstration rawfile made here (an RC filter driven by a
# square wave, and a resonant low pass swept from 10 Hz to 10 MHz).
#
# usage: tools/make-docs-pictures.sh [--all DIR | --rawfile FILE]
#   MARVIK=path/to/marvik picks the program (default: build/marvik of this tree).
#   --all DIR      also draws the xlog dB, Smith, comb and point graphs: six graphs into DIR.
#   --rawfile FILE only writes the demonstration rawfile to FILE.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
marvik=${MARVIK:-$root/build/marvik}
all_dir=
raw_only=
case "${1:-}" in
    --all)
        all_dir=${2:?"--all needs a folder"}
        mkdir -p "$all_dir"
        ;;
    --rawfile)
        raw_only=${2:?"--rawfile needs a file name"}
        ;;
esac
if [ -z "$raw_only" ] && [ ! -x "$marvik" ]; then
    echo "make-docs-pictures: no program at $marvik (build it, or set MARVIK)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/marvik-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
raw=$work/demo.raw

awk 'BEGIN {
    pi = 3.14159265358979
    # Transient: 2 ms of a 1 kHz square wave into an RC low pass of 100 us.
    n = 2001; tau = 1e-4; dt = 2e-3 / (n - 1); out = 0
    print "Title: RC filter and resonant low pass"
    print "Date: Sat Aug 16 10:55:15  1986"
    print "Plotname: Transient Analysis"
    print "Flags: real"
    print "No. Variables: 3"
    printf "No. Points: %d\n", n
    print "Variables:"
    print "\t0\ttime\ttime"
    print "\t1\tv(in)\tvoltage"
    print "\t2\tv(out)\tvoltage"
    print "Values:"
    for (i = 0; i < n; i++) {
        t = i * dt
        vin = (int(t * 2000 + 1e-9) % 2 == 0) ? 1 : 0
        if (i > 0) out += (vin - out) * (1 - exp(-dt / tau))
        printf "%d\t%.15e\n\t%.15e\n\t%.15e\n", i, t, vin, out
    }
    # AC: a low pass at 10 kHz with a Q of 2, forty points per decade over six decades; its
    # input reflection as seen through a series resistor for the Smith chart.
    m = 241; f0 = 1e4; q = 2
    print "Title: RC filter and resonant low pass"
    print "Date: Sat Aug 16 10:55:15  1986"
    print "Plotname: AC Analysis"
    print "Flags: complex"
    print "No. Variables: 3"
    printf "No. Points: %d\n", m
    print "Variables:"
    print "\t0\tfrequency\tfrequency\tgrid=3"
    print "\t1\tv(out)\tvoltage"
    print "\t2\ts11\tvoltage"
    print "Values:"
    for (i = 0; i < m; i++) {
        f = 10 ^ (1 + 6 * i / (m - 1)); x = f / f0
        a = 1 - x * x; b = x / q; d = a * a + b * b
        # z = 0.4 + j (x - 1/x) / 2, reflection (z - 1) / (z + 1)
        zr = 0.4; zi = (x - 1 / x) / 2
        nr = zr - 1; dr = zr + 1; e = dr * dr + zi * zi
        printf "%d\t%.15e,0.0\n\t%.15e,%.15e\n\t%.15e,%.15e\n", i, f, a / d, -b / d,
            (nr * dr + zi * zi) / e, (zi * dr - nr * zi) / e
    }
}' > "$raw"
if [ -n "$raw_only" ]; then
    cp "$raw" "$raw_only"
    exit 0
fi

draw() {  # draw FILE COMMAND
    "$marvik" "$raw" -c "$2" -o "$1" > /dev/null
}

mkdir -p "$root/docs"
draw "$root/docs/transient.png" "plot tran1.v(in) tran1.v(out) title 'RC filter, square wave in'"
draw "$root/docs/ac-polar.png" "plot ac1.v(out) polar title 'Resonant low pass'"
if [ -n "$all_dir" ]; then
    draw "$all_dir/linear-transient.png" "plot tran1.v(in) tran1.v(out)"
    draw "$all_dir/xlog-db-ac.png" "plot db(ac1.v(out)) xlog"
    draw "$all_dir/polar.png" "plot ac1.v(out) polar"
    draw "$all_dir/smith.png" "plot ac1.s11 smith"
    draw "$all_dir/comb.png" "plot tran1.v(out) xind 0 200 xcomp 5 combplot"
    draw "$all_dir/points.png" "plot tran1.v(in) tran1.v(out) xcomp 40 pointplot"
fi
echo "make-docs-pictures: docs/transient.png and docs/ac-polar.png written"
