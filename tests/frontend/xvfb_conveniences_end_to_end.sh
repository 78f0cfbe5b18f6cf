#!/usr/bin/env bash
# End to end under a real X server with a window manager: marvik32 on a transient rawfile,
# the wheel turned with the real mouse (xdotool click 4), Shift+wheel, the arrow key and the
# history keys, then the rawfile rewritten by rename (the bar comes and its Reload button is
# clicked) and, with Options/Reload automatically ticked from the keyboard, rewritten in place.
# The program appends the limits of every main-window picture to $MARVIK32_SHOWN_LIMITS.
# Usage: xvfb_conveniences_end_to_end.sh MARVIK32 RAWFILE OTHER-RAWFILE
set -uo pipefail
prog=$1 raw_in=$2 other=$3
. "$(dirname "$0")/xvfb_common.sh"
need_tools Xvfb openbox xdotool
in_xvfb 1400x1000x24 "$@"
make_work
export MARVIK32_SHOWN_LIMITS=$work/limits
fail_details() { tail -5 "$work/limits" 2>/dev/null; }
raw=$work/run.raw
cp "$raw_in" "$raw"
lines() { wc -l <"$work/limits" 2>/dev/null || echo 0; }
# Field n of the last picture's line (1 zoomed, 2-5 shown limits, 12-15 zoom limits, 16-19 the
# graph's place and size in the window).
last() { tail -1 "$work/limits" | awk -v n="$1" '{print $n}'; }
# Waits for a picture after the count given (the count is read again at each try).
more_than() { [ "$(lines)" -gt "$1" ]; }
picture_after() { wait_for 50 more_than "$1" || fail "no picture after $2"; }

start_wm
"$prog" -c 'plot v(out)' "$raw" 2>"$work/err" &
app=$!
wait_loaded "$raw"
xdotool windowactivate --sync "$win" || fail "cannot activate the main window"
wait_for 100 test -s "$work/limits" || fail "no picture was made"
# The load shows the signal browser left of the graph: the mouse goes by the graph's place.
beside_browser() { [ "$(last 16)" -gt 100 ]; }
wait_for 100 beside_browser || fail "no signal browser left of the graph (x $(last 16))"
eval "$(xdotool getwindowgeometry --shell "$win")"
gx=$((X + $(last 16))) gy=$((Y + $(last 17))) gh=$(last 19)
x0=$(last 2) x1=$(last 3)

# The wheel: three notches in over the middle of the graph zoom x only.
xdotool mousemove $((gx + 525)) $((gy + gh / 2))
n=$(lines)
xdotool click 4 click 4 click 4
wait_for 50 more_than $((n + 2)) || fail "the wheel drew no pictures"
[ "$(last 1)" = 1 ] || fail "the wheel did not zoom"
awk -v a="$(last 12)" -v b="$(last 13)" -v lo="$x0" -v hi="$x1" \
    'BEGIN { exit !((b - a) < 0.6 * (hi - lo) && a > lo && b < hi) }' ||
    fail "three notches gave x $(last 12)..$(last 13) of $x0..$x1"
zoom_x="$(last 12) $(last 13)"
y_before="$(last 14) $(last 15)"
# Shift+wheel zooms y and leaves x.
n=$(lines)
xdotool keydown shift click 4 keyup shift
picture_after "$n" "Shift+wheel"
[ "$(last 12) $(last 13)" = "$zoom_x" ] || fail "Shift+wheel changed x"
[ "$(last 14) $(last 15)" != "$y_before" ] || fail "Shift+wheel left y"
# Right pans by a tenth; Backspace goes back to it, Alt+Right forward again.
n=$(lines)
xdotool key Right
picture_after "$n" "Right"
panned="$(last 12) $(last 13)"
[ "$panned" != "$zoom_x" ] || fail "Right did not pan"
n=$(lines)
xdotool key BackSpace
picture_after "$n" "BackSpace"
[ "$(last 12) $(last 13)" = "$zoom_x" ] || fail "BackSpace did not go back"
n=$(lines)
xdotool key alt+Right
picture_after "$n" "Alt+Right"
[ "$(last 12) $(last 13)" = "$panned" ] || fail "Alt+Right did not go forward"

# Rewritten by rename: the bar comes; its button reloads, the zoom kept.
n=$(lines)
cp "$other" "$raw.new" && mv "$raw.new" "$raw"
# The bar comes once the file has been still for a second.
sleep 1.5
[ "$(lines)" = "$n" ] || fail "reloaded without being asked"
# The button sits right of the label, at the foot of the view; pressed until the reload's
# picture comes (on a loaded machine the bar may come later).
press_reload() {
    xdotool mousemove $((gx + 240)) $((gy + gh - 35)) click 1
    wait_for 5 more_than "$n"
}
wait_for 20 press_reload || fail "no picture after the bar's Reload"
[ "$(last 12) $(last 13)" = "$panned" ] || fail "the reload lost the zoom"
# Options/Reload automatically from the keyboard, then a rewrite in place reloads by itself.
open_menu o
xdotool key a
wait_alone || fail "the Options menu stayed open"
n=$(lines)
cat "$raw_in" >"$raw"
picture_after "$n" "a rewrite in place with Reload automatically"
xdotool key --clearmodifiers ctrl+q
wait_for 50 sh -c "! kill -0 $app 2>/dev/null" || fail "Ctrl+Q did not leave the program"
app=

# Several -c lines: the others run first, in order; the last is the main window's line.
rm -f "$work/limits"
"$prog" -c 'let k = 1000' -c 'plot v(out)*k' "$raw_in" 2>"$work/err" &
app=$!
wait_loaded "$raw_in"
wait_for 100 test -s "$work/limits" || fail "no picture with two -c lines"
awk -v y="$(last 5)" 'BEGIN { exit !(y > 100) }' || fail "the first -c line did not run (y to $(last 5))"
kill $app
app=
echo "PASS"
