#!/usr/bin/env bash
# End to end under a real X server: marvik32 on a rawfile with a plot line, a zoom box dragged
# with the real mouse (xdotool), and the window's picture compared before and after.
# Usage: xvfb_end_to_end.sh MARVIK32 RAWFILE
set -uo pipefail
prog=$1 raw=$2
for tool in xvfb-run openbox xdotool import compare; do
    if ! command -v "$tool" >/dev/null; then
        if [ -n "${CI:-}" ]; then echo "FAIL: $tool is missing"; exit 1; fi
        echo "SKIP: $tool is missing (tools/install-deps.sh installs it)"; exit 77
    fi
done
if [ -z "${MARVIK_IN_XVFB:-}" ]; then
    MARVIK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
openbox >/dev/null 2>&1 &
wm=$!
"$prog" -c 'plot db(v(out))' "$raw" 2>"$work/err" &
app=$!
trap 'kill $app $wm 2>/dev/null; rm -rf "$work"' EXIT
win=
for _ in $(seq 50); do
    win=$(xdotool search --class MARVIK32 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
done
[ -n "$win" ] || { echo "FAIL: no MARVIK32 window"; cat "$work/err"; exit 1; }
# The box that lists the loaded plots (and any other box): answered from the keyboard until
# only the main window is left.
sleep 1
for _ in $(seq 20); do
    shown=$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)
    [ "$shown" -le 1 ] && break
    xdotool key Return
    sleep 0.5
done
xdotool windowactivate --sync "$win" 2>/dev/null; xdotool windowmove "$win" 0 0; sleep 1.5
# X input under load can be lost: the drag is tried up to three times.
diff=0
for attempt in 1 2 3; do
    import -window "$win" "$work/before.png"
    xdotool mousemove 300 350 mousedown 1; sleep 0.2
    xdotool mousemove 450 450; sleep 0.2; xdotool mousemove 600 600; sleep 0.2; xdotool mouseup 1
    sleep 1
    import -window "$win" "$work/after.png"
    kill -0 $app 2>/dev/null || { echo "FAIL: marvik32 ended"; cat "$work/err"; exit 1; }
    diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)
    echo "attempt $attempt: pixels changed by the zoom: $diff"
    [ "${diff%% *}" != 0 ] && break
    # A box may have come up meanwhile.
    xdotool key Return
    sleep 1
done
[ "${diff%% *}" != 0 ] || { echo "FAIL: the zoom changed nothing"; exit 1; }
echo "1 passed, 0 failed"
