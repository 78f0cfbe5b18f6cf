#!/usr/bin/env bash
# Screenshots of the instruments under Xvfb with openbox and real input (xdotool): the signal
# browser a load shows, a vector dragged from it onto a plot window, a rise time read with the
# two cursors and measured with the Measure panel beside a typed meas, and a Smith chart's
# read-out. Each state is waited for; the pictures go to DIR (default /tmp/marvik-shots) to be
# looked at. Needs build/marvik32.
# usage: tools/instruments_shots.sh [DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/marvik-shots}
mkdir -p "$out"
. tests/frontend/xvfb_common.sh
need_tools Xvfb openbox xdotool import
in_xvfb 1440x960x24 "$@"
make_work
export MARVIK32_SHOWN_LIMITS=$work/limits
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
shot() { import -window root "$out/$1.png" && echo "shot $out/$1.png"; }
field() { tail -1 "$work/limits" 2>/dev/null | awk -v n="$1" '{print $n}'; }
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    wait_for 10 sh -c '[ "$(xdotool getactivewindow 2>/dev/null)" = "$0" ]' "$1" ||
        fail "window $1 never got the keyboard"
}
pane_has() { grep -q -- "$1" "$work/err" 2>/dev/null; }

start_wm
raw=$PWD/examples/rc-lowpass.raw
build/marvik32 -c 'plot tran1.v(out)' "$raw" 2>"$work/err" &
app=$!
wait_loaded "$raw"
main=$win
xdotool windowmove --sync "$main" 0 24
wait_for 50 test -s "$work/limits" || fail "no picture"
beside() { [ "$(field 16)" -gt 100 ]; }
wait_for 50 beside || fail "no browser left of the graph"
sleep 0.5
shot 1-browser-after-load

# The filter keeps the vectors named like v(in).
xdotool mousemove 140 78 click 1
sleep 0.3
xdotool type --delay 40 'v(in)'
sleep 0.8
shot 2-browser-filtered

# A plot window with the output, its line given in the Command dialog.
focus "$main"
key alt+w w
focus "$main"
key alt+p c
wait_window '^Command' >/dev/null || fail "no Command dialog"
xdotool type --delay 20 'plot tran1.v(out)'
key Return
plot=$(wait_window '^plot window 2') || fail "no plot window"
sleep 1
shot 3-plot-window

# tran1's v(in) (the second vector row of the filtered tree) dragged onto the plot window.
eval "$(xdotool getwindowgeometry --shell "$main")"
row_x=$((X + 130)) row_y=$((Y + 114))
eval "$(xdotool getwindowgeometry --shell "$plot")"
drop_x=$((X + WIDTH / 2)) drop_y=$((Y + HEIGHT / 2))
xdotool mousemove --sync $row_x $row_y mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $((row_x + (drop_x - row_x) * i / 10)) $((row_y + (drop_y - row_y) * i / 10))
    sleep 0.05
done
sleep 0.3
xdotool mouseup 1
wait_window '^plot window 2: plot tran1.v\(out\) tran1.v\(in\)$' >/dev/null ||
    fail "the drop did not reach the plot window's line ($(xdotool getwindowname "$plot"))"
sleep 0.8
shot 4-dragged-onto-plot-window

# Cursors A and B at the foot and the top of the first rise, by the keys a and b with the mouse
# over the plot window's graph (a click gives the window the keyboard; it zooms nothing).
xdotool mousemove --sync $((X + 400)) $((Y + 300)) click 1
sleep 0.5
xdotool mousemove --sync 846 500
sleep 0.2
xdotool key a
xdotool mousemove --sync 916 500
sleep 0.2
xdotool key b
sleep 0.8
shot 5-two-cursors

# Analysis > Measure...: a rise time between the cursors, then the same meas typed in the
# console with the levels the panel measured (the first rise is the one between the cursors).
focus "$main"
key alt+a m
panel=$(wait_window '^Measure$') || fail "no Measure panel"
focus "$panel"
key Return
sleep 0.8
shot 6-measure-panel
focus "$main"
key ctrl+l
xdotool type --delay 15 'meas typed trig tran1.v(out) val=rise_time_lo+0.1*(rise_time_hi-rise_time_lo) rise=1 targ tran1.v(out) val=rise_time_lo+0.9*(rise_time_hi-rise_time_lo) rise=1'
key Return
sleep 0.8
shot 7-panel-and-typed-meas

# A Smith chart of the AC response in the plot window, and the coordinate box locked to it.
focus "$plot"
focus "$main"
key alt+p c
wait_window '^Command' >/dev/null || fail "no Command dialog"
xdotool type --delay 20 'plot ac1.v(out) smith'
key Return
wait_window '^plot window 2: plot ac1' >/dev/null || fail "the plot window did not take the Smith line"
focus "$main"
key alt+x s
box=$(wait_window '^Show Coordinates') || fail "no coordinate box"
xdotool windowmove --sync "$box" 260 560
focus "$box"
# Lock to plot: the check box after the six fields.
key Tab Tab Tab Tab Tab Tab space
eval "$(xdotool getwindowgeometry --shell "$plot")"
xdotool mousemove --sync $((X + WIDTH / 2 + 60)) $((Y + HEIGHT / 2 + 80))
sleep 0.3
xdotool mousemove --sync $((X + WIDTH / 2 + 61)) $((Y + HEIGHT / 2 + 81))
sleep 0.8
shot 8-smith-read-out
kill $app
app=
echo "1 passed, 0 failed"
