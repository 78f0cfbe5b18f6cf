#!/usr/bin/env bash
# Makes docs/marvik32.png for the README: marvik32 on the bundled rawfile under Xvfb with
# openbox, toolbar shown, the graph zoomed with a real mouse drag. Needs build/marvik32.
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/marvik32.png}
if [ -z "${MARVIK_IN_XVFB:-}" ]; then
    MARVIK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi
export XDG_RUNTIME_DIR=$(mktemp -d)
# Settings of a run of its own: none of the user's, and none left behind.
export XDG_CONFIG_HOME=$XDG_RUNTIME_DIR/config
openbox >/dev/null 2>&1 &
wm=$!
build/marvik32 -c 'plot db(v(out))' examples/rc-filter.raw &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT
win=
for _ in $(seq 50); do
    win=$(xdotool search --class MARVIK32 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
done
# The box that lists the loaded plots (and any other box): answered from the keyboard until
# only the main window is left.
sleep 1
for _ in $(seq 20); do
    shown=$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)
    [ "$shown" -le 1 ] && break
    xdotool key Return
    sleep 0.5
done
xdotool windowactivate --sync "$win"; xdotool windowmove "$win" 20 20; sleep 0.5
xdotool key alt+o; sleep 0.3; xdotool key t; sleep 0.8   # Options, Toggle Toolbar
xdotool mousemove 180 330 mousedown 1; sleep 0.2
xdotool mousemove 500 500; sleep 0.2; xdotool mousemove 820 620; sleep 0.2; xdotool mouseup 1
sleep 1
import -window root "$out"
echo "wrote $out"
