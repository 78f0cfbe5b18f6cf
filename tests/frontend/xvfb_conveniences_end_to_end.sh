#!/usr/bin/env bash
# End to end under a real X server with a window manager: marvik32 on a transient rawfile,
# the wheel turned with the real mouse (xdotool click 4), Shift+wheel, the arrow key and the
# history keys, then the rawfile rewritten by rename (the bar comes and its Reload button is
# clicked) and, with Options/Reload automatically ticked from the keyboard, rewritten in place.
# The program appends the limits of every main-window picture to $MARVIK32_SHOWN_LIMITS.
# Usage: xvfb_conveniences_end_to_end.sh MARVIK32 RAWFILE OTHER-RAWFILE
set -uo pipefail
prog=$1 raw_in=$2 other=$3
for tool in xvfb-run openbox xdotool; do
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
raw=$work/run.raw
cp "$raw_in" "$raw"
app= wm=
trap 'kill $app $wm 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    cat "$work/err" 2>/dev/null
    tail -5 "$work/limits" 2>/dev/null
    exit 1
}
wait_for() {
    local n=$1
    shift
    for _ in $(seq "$n"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
lines() { wc -l <"$work/limits" 2>/dev/null || echo 0; }
# Field n of the last picture's line (1 zoomed, 2-5 shown limits, 12-15 zoom limits).
last() { tail -1 "$work/limits" | awk -v n="$1" '{print $n}'; }
# Waits for a picture after the count given (the count is read again at each try).
more_than() { [ "$(lines)" -gt "$1" ]; }
picture_after() { wait_for 50 more_than "$1" || fail "no picture after $2"; }

openbox >/dev/null 2>&1 &
wm=$!
wait_for 100 xdotool get_num_desktops >/dev/null 2>&1 || fail "openbox did not start"
"$prog" -c 'plot v(out)' "$raw" 2>"$work/err" &
app=$!
caption="^MARVIK32 $(printf '%s' "$raw" | sed 's/[][\.*^$]/\\&/g')\$"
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
xdotool windowactivate --sync "$win" || fail "cannot activate the main window"
wait_for 100 test -s "$work/limits" || fail "no picture was made"
eval "$(xdotool getwindowgeometry --shell "$win")"
x0=$(last 2) x1=$(last 3)

# The wheel: three notches in over the middle of the graph zoom x only.
xdotool mousemove $((X + 525)) $((Y + HEIGHT / 2))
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
sleep 1
[ "$(lines)" = "$n" ] || fail "reloaded without being asked"
# The button sits right of the label, at the foot of the view.
xdotool mousemove $((X + 240)) $((Y + HEIGHT - 35)) click 1
picture_after "$n" "the bar's Reload"
[ "$(last 12) $(last 13)" = "$panned" ] || fail "the reload lost the zoom"
# Options/Reload automatically from the keyboard, then a rewrite in place reloads by itself.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key a
sleep 0.5
n=$(lines)
cat "$raw_in" >"$raw"
picture_after "$n" "a rewrite in place with Reload automatically"
xdotool key --clearmodifiers ctrl+q
wait_for 50 sh -c "! kill -0 $app 2>/dev/null" || fail "Ctrl+Q did not leave the program"
app=
echo "PASS"
