#!/usr/bin/env bash
# End to end under a real X server, by keyboard only: Load Database through the real file
# dialog, the Plot dialog with db(v(out)) on XLog, the Analysis dialog, and the Fourier dialog
# whose table opens in a listing window.
# Usage: xvfb_dialogs_end_to_end.sh MARVIK32 RAWFILE   (MARVIK_E2E_SHOTS=DIR keeps screenshots)
set -uo pipefail
prog=$1 raw=$2
. "$(dirname "$0")/xvfb_common.sh"
need_tools xvfb-run openbox xdotool import compare
in_xvfb 1400x1000x24 "$@"
make_work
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
menu() { key "alt+$1"; key "$2"; }

win=$(wait_window '^MARVIK32$') || fail "no MARVIK32 window"
xdotool windowactivate --sync "$win" 2>/dev/null; xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1049 800; sleep 0.5

# Load Database: the real dialog, a name without its extension (the default one is added).
key alt+f; key Return
dlg=$(wait_window '^Open a File$') || fail "no Open a File dialog"
xdotool windowactivate --sync "$dlg" 2>/dev/null; sleep 0.5
xdotool type --delay 60 "run"; sleep 0.3
shot open-dialog
# The first Return may only take the name completer's choice.
key Return
sleep 0.5
[ -n "$(window '^Open a File$')" ] && key Return
for _ in $(seq 25); do
    case "$(xdotool getwindowname "$win")" in "MARVIK32 "*) break ;; esac
    sleep 0.2
done
# The box with the loaded plots' reports.
for _ in $(seq 10); do
    [ "$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)" -le 1 ] && break
    key Return
done
title=$(xdotool getwindowname "$win")
[ "$title" = "MARVIK32 $work/run.bin" ] || fail "caption is '$title'"
shot loaded

# Plot dialog: db(v(out)) on XLog (the AC plot loaded last is the analysis shown).
menu p p
wait_window '^Plot$' >/dev/null || fail "no Plot dialog"
xdotool type --delay 30 'db(v(out))'
key Tab; key Right
shot plot-dialog
key Return
sleep 1
shot plotted
dark=$(convert "$work/plotted.png" -crop 900x600+60+60 -threshold 50% -format "%[fx:w*h*(1-mean)]" info:)
[ "${dark%.*}" -gt 500 ] || fail "the plot drew nothing ($dark dark pixels)"
[ "$(xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l)" -le 1 ] || fail "a box after the plot"

# Analysis dialog: Transient (one up from AC Small-signal), then Fourier of v(out).
menu a a
wait_window '^Analysis$' >/dev/null || fail "no Analysis dialog"
key Up
shot analysis-dialog
key Return
# The choice draws the window at once: its db line has no place in a transient.
box=$(wait_window '^Error$') || fail "no db check after the Analysis dialog"
xdotool windowactivate --sync "$box" 2>/dev/null
key Return
menu a f
wait_window '^Fourier Analysis$' >/dev/null || fail "no Fourier dialog"
xdotool type --delay 30 'v(out)'
shot fourier-dialog
key Return
wait_window '^mvk' >/dev/null || fail "no listing window after Show Tabular Data"
[ -z "$(window '^MARVIK32$')" ] || fail "a box after Fourier"
shot fourier-listing
kill -0 $app 2>/dev/null || fail "marvik32 ended"
echo "1 passed, 0 failed"
