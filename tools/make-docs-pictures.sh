#!/bin/sh
# Regenerates the README's pictures in docs/: a transient, a polar AC plot and a Smith chart
# that `marvik -o` draws in the classic and in the modern style (set graphstyle = modern) from
# the demonstration rawfile examples/rc-filter.raw (an RC filter driven by a square wave, and
# a resonant low pass swept from 10 Hz to 10 MHz), which this script also writes.
#
# usage: tools/make-docs-pictures.sh [--all DIR | --peers DIR | --rawfile FILE]
#   MARVIK=path/to/marvik picks the program (default: build/marvik of this tree).
#   --all DIR      also draws the xlog dB, Smith, comb and point graphs: six graphs into DIR in
#                  each style (NAME.png classic, NAME-modern.png modern).
#   --peers DIR    as --all, and matplotlib draws the linear, xlog dB, polar and Smith graphs
#                  of the same data beside them (NAME-peer.png, bench/peers/plot_styles_peer.py).
#   --rawfile FILE only writes the demonstration rawfile to FILE.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
marvik=${MARVIK:-$root/build/marvik}
all_dir=
raw_only=
peers=
case "${1:-}" in
    --all | --peers)
        all_dir=${2:?"$1 needs a folder"}
        mkdir -p "$all_dir"
        [ "$1" = --peers ] && peers=1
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

# The pictures are drawn from the bundled copy; a changed generator shows up as a changed file.
cp "$raw" "$root/examples/rc-filter.raw"
raw=$root/examples/rc-filter.raw

modern() {  # modern FILE COMMAND: the modern picture FILE-modern.png
    "$marvik" "$raw" -c "set graphstyle = modern" -c "$2" -o "$1-modern.png" > /dev/null
}

draw() {  # draw FILE COMMAND: the classic picture FILE.png and the modern one FILE-modern.png
    "$marvik" "$raw" -c "$2" -o "$1.png" > /dev/null
    modern "$1" "$2"
}

peer() {  # peer FILE KIND PLOTNAME VECTOR...: the same data drawn by matplotlib
    out=$1
    shift
    "${PYTHON:-/usr/bin/python3}" "$root/bench/peers/plot_styles_peer.py" "$raw" "$@" "$out-peer.png"
}

mkdir -p "$root/docs"
draw "$root/docs/transient" "plot tran1.v(in) tran1.v(out) title 'RC filter, square wave in'"
draw "$root/docs/ac-polar" "plot ac1.v(out) polar title 'Resonant low pass'"
modern "$root/docs/ac-smith" "plot ac1.s11 smith title 'Input reflection'"
if [ -n "$all_dir" ]; then
    draw "$all_dir/linear-transient" "plot tran1.v(in) tran1.v(out)"
    draw "$all_dir/xlog-db-ac" "plot db(ac1.v(out)) xlog"
    draw "$all_dir/polar" "plot ac1.v(out) polar"
    draw "$all_dir/smith" "plot ac1.s11 smith"
    draw "$all_dir/comb" "plot tran1.v(out) xind 0 200 xcomp 5 combplot"
    draw "$all_dir/points" "plot tran1.v(in) tran1.v(out) xcomp 40 pointplot"
fi
if [ -n "$peers" ]; then
    peer "$all_dir/linear-transient" linear "Transient Analysis" "v(in)" "v(out)"
    peer "$all_dir/xlog-db-ac" xlog-db "AC Analysis" "v(out)"
    peer "$all_dir/polar" polar "AC Analysis" "v(out)"
    peer "$all_dir/smith" smith "AC Analysis" s11
fi
echo "make-docs-pictures: docs/transient, docs/ac-polar (each -modern too), docs/ac-smith-modern written"
