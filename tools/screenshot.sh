#!/usr/bin/env bash
# Makes docs/marvik32.png for the README: marvik32 on the bundled rawfile under Xvfb with
# openbox and real keyboard and mouse input (xdotool): the main window with its toolbar and a
# zoomed dB response, a plot window given its line through the Command dialog, and the
# coordinate box reading off two clicks. Needs build/marvik32.
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/marvik32.png}
. tests/frontend/xvfb_common.sh
in_xvfb 1440x960x24 "$@"
make_work
export MARVIK32_SHOWN_LIMITS=$work/limits
fail() { echo "screenshot: $*" >&2; exit 1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }

start_wm
build/marvik32 -c 'plot db(v(out))' examples/rc-lowpass.raw &
app=$!

# The load report box is answered until the caption names the file. This script keeps its own
# answer (Return to the activated box) rather than wait_loaded: with that one, the Command
# dialog further down did not take its Return.
loaded() {
    main=$(window "^MARVIK32 $PWD/examples/rc-lowpass.raw$")
    [ -n "$main" ] && return 0
    for w in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
        [ "$w" = "$(window '^MARVIK32$')" ] || continue
        xdotool windowactivate --sync "$w" key Return 2>/dev/null
    done
    return 1
}
main=
wait_for 300 loaded || fail "the file did not load"
xdotool windowactivate --sync "$main"
xdotool windowmove --sync "$main" 0 24  # the frame's title bar above it stays on the screen
key alt+o t  # Options, Toggle Toolbar
sleep 0.5
# A zoom box over the middle decades, by the graph's place right of the signal browser.
gx=$(tail -1 "$work/limits" | awk '{print $16}')
xdotool mousemove --sync --window "$main" $((gx + 170)) 260 mousedown 1 \
    mousemove --sync --window "$main" $((gx + 400)) 420 \
    mousemove --sync --window "$main" $((gx + 640)) 620 mouseup 1
sleep 0.8

# A plot window with the transient, its line given in the Command dialog.
key alt+w w  # Window, New Plot Window
xdotool windowactivate --sync "$main"
key alt+p c  # Plot, Command line
wait_window '^Command' >/dev/null || fail "no Command dialog"
xdotool type --delay 20 'plot tran1.v(in) tran1.v(out)'
key Return
wait_window '^plot window 2: plot ' >/dev/null || fail "the plot window did not take the line"
plot=$(window '^plot window 2: plot ')
xdotool windowsize --sync "$plot" 620 470
xdotool windowmove --sync "$plot" 800 460
sleep 0.5

# The coordinate box, and two right clicks on the plot window's curve.
xdotool windowactivate --sync "$main"
key alt+x s  # Axis, Show Coordinates
wait_window '^Show Coordinates$' >/dev/null || fail "no coordinate box"
xdotool windowmove --sync "$(window '^Show Coordinates$')" 1110 40
sleep 0.3
xdotool mousemove --sync --window "$plot" 150 300 click 3
sleep 0.3
xdotool mousemove --sync --window "$plot" 420 130 click 3
sleep 0.3
xdotool mousemove --sync --window "$plot" 421 131
sleep 0.8
import -window root "$out"
echo "wrote $out"
