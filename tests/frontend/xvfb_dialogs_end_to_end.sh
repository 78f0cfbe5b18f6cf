#!/usr/bin/env bash
# End to end under a real X server, by keyboard only: Load Database through the real file
# dialog, the Plot dialog with db(v(out)) on XLog, the Analysis dialog, and the Fourier dialog
# whose table opens in a listing window.
# Usage: xvfb_dialogs_end_to_end.sh MARVIK32 RAWFILE   (MARVIK_E2E_SHOTS=DIR keeps screenshots)
set -uo pipefail
prog=$1 raw=$2
. "$(dirname "$0")/xvfb_common.sh"
need_tools Xvfb openbox xdotool import compare
in_xvfb 1400x1000x24 "$@"
make_work
# Each main-window picture's limits and the graph's place in the window (fields 16-19).
export MARVIK32_SHOWN_LIMITS=$work/limits
cp "$raw" "$work/run.bin"
cd "$work" || exit 1
start_wm
"$prog" 2>"$work/err" &
app=$!

shot() {
    import -window root "$work/$1.png"
    [ -n "${MARVIK_E2E_SHOTS:-}" ] && mkdir -p "$MARVIK_E2E_SHOTS" && cp "$work/$1.png" "$MARVIK_E2E_SHOTS/"
}
key() { xdotool key --delay 120 "$@"; sleep 0.4; }
# A menu item by its menu's mnemonic, then the item's (Return takes a highlighted one).
menu() { open_menu "$1"; key "$2"; }
# Gives the window the keyboard and waits until the window manager has given it (keys typed
# before then go to the window that had it).
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    wait_for 10 sh -c '[ "$(xdotool getactivewindow 2>/dev/null)" = "$0" ]' "$1" ||
        fail "window $1 never got the keyboard"
}

win=$(wait_window '^MARVIK32$') || fail "no MARVIK32 window"
xdotool windowmove --sync "$win" 0 0
xdotool windowsize --sync "$win" 1049 800
focus "$win"

# Load Database: the real dialog, a name without its extension (the default one is added).
open_menu f; key Return
dlg=$(wait_window '^Open a File$') || fail "no Open a File dialog"
focus "$dlg"
xdotool type --delay 60 "run"; sleep 0.3
shot open-dialog
# The first Return may only take the name completer's choice: Return again while the dialog
# stays up (a later Return that meets the report box answers it, as wait_loaded does).
for _ in $(seq 20); do
    [ -z "$(window '^Open a File$')" ] && break
    key Return
done
[ -z "$(window '^Open a File$')" ] || fail "the Open a File dialog stayed open"
# The load is over when the caption names the file and no box is up; the box with the loaded
# plots' reports is answered meanwhile.
loaded() {
    local shown
    shown=$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)
    [ "$(xdotool getwindowname "$win")" = "MARVIK32 $work/run.bin" ] && [ "$shown" -le 1 ] &&
        return 0
    [ "$shown" -gt 1 ] && key Return
    return 1
}
wait_for 50 loaded || fail "caption is '$(xdotool getwindowname "$win")'"
shot loaded

# Plot dialog: db(v(out)) on XLog (the AC plot loaded last is the analysis shown).
menu p p
dlg=$(wait_window '^Plot$') || fail "no Plot dialog"
focus "$dlg"
xdotool type --delay 30 'db(v(out))'
key Tab; key Right
shot plot-dialog
key Return
# The picture is drawn once the dialog has closed and its line has run: wait for the graph's
# dark pixels with the dialog gone (its own pixels would count as well). Only the graph counts,
# right of the signal browser.
field() { tail -1 "$work/limits" 2>/dev/null | awk -v n="$1" '{print $n}'; }
drawn() {
    [ -z "$(window '^Plot$')" ] || return 1
    [ -n "$(field 16)" ] || return 1
    shot plotted
    dark=$(convert "$work/plotted.png" -crop "$(($(field 18) - 120))x600+$(($(field 16) + 60))+60" \
        -threshold 50% -format "%[fx:w*h*(1-mean)]" info:)
    [ "${dark%.*}" -gt 500 ]
}
wait_for 10 drawn || fail "the plot drew nothing ($dark dark pixels)"
[ "$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)" -le 1 ] || fail "a box after the plot"

# Analysis dialog: Transient (one up from AC Small-signal), then Fourier of v(out).
menu a a
dlg=$(wait_window '^Analysis$') || fail "no Analysis dialog"
focus "$dlg"
key Up
shot analysis-dialog
key Return
# The choice draws the window at once: its db line has no place in a transient.
box=$(wait_window '^Error$') || fail "no db check after the Analysis dialog"
xdotool windowactivate --sync "$box" 2>/dev/null
key Return
menu a f
dlg=$(wait_window '^Fourier Analysis$') || fail "no Fourier dialog"
focus "$dlg"
xdotool type --delay 30 'v(out)'
shot fourier-dialog
key Return
wait_window '^Fourier: v\(out\)$' >/dev/null || fail "no Fourier window after Show Tabular Data"
[ -z "$(window '^MARVIK32$')" ] || fail "a box after Fourier"
shot fourier-listing
kill -0 $app 2>/dev/null || fail "marvik32 ended"
echo "1 passed, 0 failed"
