#!/usr/bin/env bash
# Makes docs/marvik32.png: the main window with its toolbar and a plot, a plot window beside
# it, under Xvfb with openbox as the window manager. Needs a built build/marvik32.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/marvik32.png}
if [ -z "${MARVIK_IN_XVFB:-}" ]; then
    MARVIK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
export XDG_RUNTIME_DIR=$(mktemp -d)
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
build/marvik32 -c 'plot v(out) v(in)' examples/rc-filter.raw &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    win=$(xdotool search --class MARVIK32 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
done
xdotool windowactivate --sync "$win"; xdotool windowmove "$win" 0 0; sleep 0.5
# Options, Toggle Toolbar; then Window, New Plot Window, and a line for it.
xdotool key --window "$win" alt+o t; sleep 0.5
xdotool key --window "$win" alt+w w; sleep 1
plot=$(xdotool search --name '^$' 2>/dev/null | tail -1 || true)
# Zoom the main window's graph with a real drag.
xdotool mousemove --window "$win" 300 300 mousedown 1 mousemove --window "$win" 500 450 \
    mousemove --window "$win" 700 600 mouseup 1
sleep 1
import -window root "$out"
echo "wrote $out"
