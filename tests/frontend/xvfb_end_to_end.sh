#!/usr/bin/env bash
# End to end under a real X server with a window manager: marvik32 on a rawfile with a plot
# line, the load report answered from the keyboard, a zoom box dragged with the real mouse
# (xdotool), the program left through File/Exit from the keyboard. Checks the window's size,
# that its picture changed, and that the axes were drawn with the range the band selected
# (the program appends the limits of every main-window picture to $MARVIK32_SHOWN_LIMITS, with
# where its graph lies in the window: the signal browser the load shows sits left of it).
# Usage: xvfb_end_to_end.sh MARVIK32 RAWFILE
set -uo pipefail
prog=$1 raw=$2
. "$(dirname "$0")/xvfb_common.sh"
need_tools Xvfb openbox xdotool import compare convert
in_xvfb 1400x1000x24 "$@"
make_work
export MARVIK32_SHOWN_LIMITS=$work/limits
fail_details() { [ -n "${MARVIK_E2E_KEEP:-}" ] && import -window root "$MARVIK_E2E_KEEP" 2>/dev/null; }
start_wm

# The band's limits are checked against the classic style's axes, which show them exactly.
"$prog" -c 'unset graphstyle' -c 'plot db(v(out))' "$raw" 2>"$work/err" &
app=$!
wait_loaded "$raw"

xdotool windowactivate --sync "$win" || fail "cannot activate the main window"
# The first picture: one line of limits, and more than white on the screen.
wait_for 100 test -s "$work/limits" || fail "no picture was made"
painted() {
    import -window "$win" "$work/before.png" 2>/dev/null &&
        [ "$(convert "$work/before.png" -format %k info:)" -gt 2 ]
}
wait_for 100 painted || fail "the plot never showed"

# The graph is the logical picture one-to-one, 1049 by 787, beside the browser: the window
# grew by the browser's width. Fields 16-19 of a picture's line: the graph's place and size.
view() { tail -1 "$work/limits" | awk -v n="$1" '{print $n}'; }
one_to_one() { [ "$(view 18)" = 1049 ] && [ "$(view 19)" = 787 ]; }
wait_for 100 one_to_one || fail "the graph is $(view 18) by $(view 19), not 1049 by 787"
vx=$(view 16) vy=$(view 17)
[ "$vx" -gt 100 ] || fail "the graph starts at x $vx: no signal browser left of it"
[ "$vy" -gt 10 ] && [ "$vy" -lt 60 ] || fail "the graph starts at y $vy: no menu bar above it"
import -window "$win" "$work/before.png" 2>/dev/null || fail "no grab of the window"

# The band from graph pixel (300, 350) to (600, 600).
xdotool mousemove --sync --window "$win" $((vx + 300)) $((vy + 350)) mousedown 1 \
    mousemove --sync --window "$win" $((vx + 450)) $((vy + 450)) \
    mousemove --sync --window "$win" $((vx + 600)) $((vy + 600)) mouseup 1
zoomed() { tail -1 "$work/limits" | grep -q '^1 '; }
wait_for 100 zoomed || fail "the drag did not zoom"
changed() {
    import -window "$win" "$work/after.png" 2>/dev/null &&
        [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)" != 0 ]
}
wait_for 100 changed || fail "the zoom changed nothing on the screen"
echo "pixels changed by the zoom: $(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)"

# File, Exit from the keyboard.
open_menu f
xdotool key x
wait_for 100 bash -c "! kill -0 $app 2>/dev/null" || fail "File/Exit did not end marvik32"
wait $app || fail "marvik32 exited with $?"
app=

# The band's data range, worked out from the whole picture's limits and viewport with the
# one-to-one mapping (logical x = x - 26, y = 768 - y in graph pixels), is the zoom range; the
# axes of the zoomed picture run over it (widened to whole ticks) and inside the whole range.
first=$(grep '^0 ' "$work/limits" | tail -1) last=$(tail -1 "$work/limits")
echo "whole:  $first"
echo "zoomed: $last"
awk -v f="$first" -v l="$last" 'BEGIN {
    split(f, a, " "); split(l, b, " ")
    if (a[1] != 0 || b[1] != 1) { print "FAIL: zoom flags", a[1], b[1]; exit 1 }
    L = a[6]; B = a[7]; R = a[8]; T = a[9]; grid = a[10]; dec = a[11]
    x1 = 300 - 26; x2 = 600 - 26; y1 = 768 - 600; y2 = 768 - 350
    if (grid == 2 || grid == 3) {
        want[1] = a[2] * 10 ^ ((x1 - L) * dec / (R - L)); want[2] = a[2] * 10 ^ ((x2 - L) * dec / (R - L))
    } else {
        want[1] = a[2] + (x1 - L) / (R - L) * (a[3] - a[2]); want[2] = a[2] + (x2 - L) / (R - L) * (a[3] - a[2])
    }
    want[3] = a[4] + (y1 - B) / (T - B) * (a[5] - a[4]); want[4] = a[4] + (y2 - B) / (T - B) * (a[5] - a[4])
    bad = 0
    for (i = 1; i <= 4; i++) {
        got = b[11 + i]; d = got - want[i]; if (d < 0) d = -d
        m = want[i] < 0 ? -want[i] : want[i]
        if (d > 1e-9 * m) { printf "FAIL: zoom limit %d is %.17g, want %.17g\n", i, got, want[i]; bad = 1 }
    }
    # Shown x and y ranges: around the band, inside the whole graph, and narrower than it.
    for (k = 0; k <= 1; k++) {
        lo = b[2 + 2 * k]; hi = b[3 + 2 * k]; wlo = want[1 + 2 * k]; whi = want[2 + 2 * k]
        if (lo > wlo || hi < whi) { printf "FAIL: axis %d shows %g..%g, not %g..%g\n", k, lo, hi, wlo, whi; bad = 1 }
        if (lo < a[2 + 2 * k] || hi > a[3 + 2 * k] || hi - lo >= a[3 + 2 * k] - a[2 + 2 * k]) { printf "FAIL: axis %d shows %g..%g, whole %g..%g\n", k, lo, hi, a[2 + 2 * k], a[3 + 2 * k]; bad = 1 }
    }
    exit bad
}' || exit 1
echo "1 passed, 0 failed"
