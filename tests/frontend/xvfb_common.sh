# Set-up shared by the scripts that drive marvik32 under Xvfb with openbox and xdotool
# (the end-to-end tests and tools/screenshot.sh). Sourced, not run; bash only.
# The caller sets $app to the program's pid once it has started it.

# Skips (exit 77) when a tool is missing, fails when CI is set.
need_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            if [ -n "${CI:-}" ]; then echo "FAIL: $tool is missing"; exit 1; fi
            echo "SKIP: $tool is missing (tools/install-deps.sh installs it)"; exit 77
        fi
    done
}

# Starts an X server of its own of the size given (WxHxDEPTH) and points DISPLAY at it. The
# number is drawn at random far above the ones people pick by hand, and the server itself
# refuses one in use (then another is drawn): choosing a free number first and starting the
# server after, as "xvfb-run -a" does, lets several servers started at once pick the same one.
# The server writes its number to a descriptor once it takes clients (-displayfd).
in_xvfb() {
    local screen=$1 try i n
    xvfb_dir=$(mktemp -d)
    trap 'kill ${xvfb:-} 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
    for ((try = 0; try < 20; try++)); do
        n=$((1000 + RANDOM % 30000))
        : >"$xvfb_dir/display"
        Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$xvfb_dir/display" \
            >"$xvfb_dir/log" 2>&1 &
        xvfb=$!
        # Bounded at a minute, as wait_for is: only a server that never comes up ends it.
        for ((i = 0; i < 600; i++)); do
            [ -n "$(tr -dc 0-9 <"$xvfb_dir/display")" ] && break 2
            kill -0 $xvfb 2>/dev/null || continue 2  # that number was taken
            sleep 0.1
        done
        echo "FAIL: Xvfb did not start"; cat "$xvfb_dir/log"; exit 1
    done
    [ -n "$(tr -dc 0-9 <"$xvfb_dir/display")" ] || { echo "FAIL: no free display"; exit 1; }
    export DISPLAY=:$(tr -dc 0-9 <"$xvfb_dir/display")
}

# A private directory in $work, removed (and the program, window manager and X server ended)
# on exit. Settings of a run of its own: none of the user's, and none left behind.
make_work() {
    work=$(mktemp -d)
    chmod 700 "$work"
    export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
    app= wm=
    trap 'kill $app $wm ${xvfb:-} 2>/dev/null; rm -rf "$work" ${xvfb_dir:+"$xvfb_dir"}' EXIT
}

# Reports the failure with the program's standard error (and what the script's fail_details
# adds, if it defines one) and ends the script.
fail() {
    echo "FAIL: $*"
    cat "$work/err" 2>/dev/null
    declare -F fail_details >/dev/null && fail_details
    exit 1
}

# Waits for the command that follows to succeed, polling every tenth of a second. $1 is what
# the state takes on a quiet machine, in tenths of a second; the bound is at least a minute of
# wall-clock time, since CI runs these tests beside hundreds of others (the bound only ends a
# run that would never get there).
wait_for() {
    local tenths=$1
    shift
    [ "$tenths" -lt 600 ] && tenths=600
    local deadline=$((SECONDS + tenths / 10))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# How many windows of the program are visible (a menu's popup counts).
shown() { xdotool search --onlyvisible --pid $app 2>/dev/null | wc -l; }
# Opens a menu by its mnemonic and waits until its popup is up: a key typed before then goes
# to the window below it.
open_menu() {
    local before
    before=$(shown)
    xdotool key --clearmodifiers "alt+$1"
    wait_for 10 sh -c '[ "$(xdotool search --onlyvisible --pid "$0" 2>/dev/null | wc -l)" -gt "$1" ]' \
        "$app" "$before" || fail "the menu alt+$1 did not open"
}
# Waits until only the main window is visible (a menu or box has closed).
wait_alone() { wait_for 10 sh -c '[ "$(xdotool search --onlyvisible --pid "$0" 2>/dev/null | wc -l)" -le 1 ]' "$app"; }

# The first visible window of the program whose title matches; prints its id (or nothing).
window() { xdotool search --all --onlyvisible --pid $app --name "$1" 2>/dev/null | head -1; }
# Waits for such a window (bounded as wait_for is); prints its id.
wait_window() {
    local deadline=$((SECONDS + 60)) w
    while :; do
        w=$(window "$1")
        [ -n "$w" ] && { echo "$w"; return 0; }
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.2
    done
}

# The window manager first: a window mapped before it runs is framed, placed and focused
# later, at a moment the script cannot see (or stays unmapped). One that ends before it is up
# is started again; what it said is shown if it never comes up.
start_wm() {
    local try deadline
    for ((try = 0; try < 3; try++)); do
        openbox >"$work/openbox.log" 2>&1 &
        wm=$!
        deadline=$((SECONDS + 60))
        while kill -0 $wm 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
            xdotool get_num_desktops >/dev/null 2>&1 && return 0
            sleep 0.1
        done
        kill $wm 2>/dev/null
        wait $wm 2>/dev/null
    done
    echo "openbox said:"
    cat "$work/openbox.log"
    fail "openbox did not start"
}

# Loading shows its report box (modal) before the caption names the file. Each box that comes
# up is answered until the caption says the load of $1 is over; then $win is the main window.
wait_loaded() {
    caption="^MARVIK32 $(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')\$"
    win=
    wait_for 300 answer_boxes || fail "the caption never named the file"
}
answer_boxes() {
    kill -0 $app 2>/dev/null || fail "marvik32 ended"
    win=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    local w
    for w in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -lt 900 ]; then
            xdotool windowactivate --sync "$w" key --window "$w" --clearmodifiers Return 2>/dev/null
        fi
    done
    return 1
}
