#!/usr/bin/env bash
# End to end under a real X server with a window manager: marvik32 on a rawfile with a plot
# line, the load report answered from the keyboard, a zoom box dragged with the real mouse
# (xdotool), the program left through File/Exit from the keyboard. Checks the window's size,
# that its picture changed, and that the axes were drawn with the range the band selected
# (the program appends the limits of every main-window picture to $MARVIK32_SHOWN_LIMITS).
# Usage: xvfb_end_to_end.sh MARVIK32 RAWFILE
set -uo pipefail
prog=$1 raw=$2
for tool in xvfb-run openbox xdotool import compare convert; do
    if ! command -v "$tool" >/dev/null; then
        if [ -n "${CI:-}" ]; then echo "FAIL: $tool is missing"; exit 1; fi
        echo "SKIP: $tool is missing (tools/install-deps.sh installs it)"; exit 77
    fi
done
if [ -z "${MARVIK_IN_XVFB:-}" ]; then
    MARVIK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work MARVIK32_SHOWN_LIMITS=$work/limits
# Settings of a run of its own: none of the user's, and none left behind.
export XDG_CONFIG_HOME=$work/config
app= wm=
trap 'kill $app $wm 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    cat "$work/err" 2>/dev/null
    [ -n "${MARVIK_E2E_KEEP:-}" ] && import -window root "$MARVIK_E2E_KEEP" 2>/dev/null
    exit 1
}
# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    local n=$1
    shift
    for _ in $(seq "$n"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The window manager first: a window mapped before it runs is framed, placed and focused
# later, at a moment the test cannot see.
openbox >/dev/null 2>&1 &
wm=$!
wait_for 100 xdotool get_num_desktops >/dev/null 2>&1 || fail "openbox did not start"

"$prog" -c 'plot db(v(out))' "$raw" 2>"$work/err" &
app=$!
caption="^MARVIK32 $(printf '%s' "$raw" | sed 's/[][\.*^$]/\\&/g')\$"

# Loading shows its report box (modal) before the caption names the file. Each box that comes
# up is answered until the caption says the load is over; only then does the window take
# the mouse.
answer_boxes() {
    kill -0 $app 2>/dev/null || fail "marvik32 ended"
    win=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    for w in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -lt 900 ]; then
            xdotool windowactivate --sync "$w" key --window "$w" --clearmodifiers Return 2>/dev/null
        fi
    done
    return 1
}
win=
wait_for 300 answer_boxes || fail "the caption never named the file"

# The client area is the logical picture one-to-one: 1049 by 787 under the menu bar.
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 1049 ] || fail "window width $WIDTH, not 1049"
menu=$((HEIGHT - 787))
[ "$menu" -gt 10 ] && [ "$menu" -lt 60 ] || fail "window height $HEIGHT: no 787 under a menu bar"

xdotool windowactivate --sync "$win" || fail "cannot activate the main window"
# The first picture: one line of limits, and more than white on the screen.
wait_for 100 test -s "$work/limits" || fail "no picture was made"
painted() {
    import -window "$win" "$work/before.png" 2>/dev/null &&
        [ "$(convert "$work/before.png" -format %k info:)" -gt 2 ]
}
wait_for 100 painted || fail "the plot never showed"

# The band from window pixel (300, 350) to (600, 600).
xdotool mousemove --sync --window "$win" 300 350 mousedown 1 \
    mousemove --sync --window "$win" 450 450 mousemove --sync --window "$win" 600 600 mouseup 1
zoomed() { tail -1 "$work/limits" | grep -q '^1 '; }
wait_for 100 zoomed || fail "the drag did not zoom"
changed() {
    import -window "$win" "$work/after.png" 2>/dev/null &&
        [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)" != 0 ]
}
wait_for 100 changed || fail "the zoom changed nothing on the screen"
echo "pixels changed by the zoom: $(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)"

# File, Exit from the keyboard.
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
wait_for 100 bash -c "! kill -0 $app 2>/dev/null" || fail "File/Exit did not end marvik32"
wait $app || fail "marvik32 exited with $?"
app=

# The band's data range, worked out from the first (whole) picture's limits and viewport with
# the one-to-one mapping (logical x = x - 26, y = 768 - (y - menu)), is the zoom range; the
# axes of the zoomed picture run over it (widened to whole ticks) and inside the whole range.
first=$(head -1 "$work/limits") last=$(tail -1 "$work/limits")
echo "whole:  $first"
echo "zoomed: $last"
awk -v f="$first" -v l="$last" -v menu="$menu" 'BEGIN {
    split(f, a, " "); split(l, b, " ")
    if (a[1] != 0 || b[1] != 1) { print "FAIL: zoom flags", a[1], b[1]; exit 1 }
    L = a[6]; B = a[7]; R = a[8]; T = a[9]; grid = a[10]; dec = a[11]
    x1 = 300 - 26; x2 = 600 - 26; y1 = 768 - (600 - menu); y2 = 768 - (350 - menu)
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
