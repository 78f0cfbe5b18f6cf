#!/usr/bin/env bash
# The manual pages, the programs' --help texts and the bash completion agree: each built
# program's --help is its manual source's usage block byte for byte, each page renders without
# a warning and names every option, and the completion offers every option and the right files.
# Usage: manual_test.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/marvik-manual-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The options a --help text names: the first word of each line indented by two blanks.
options_of() { sed -n 's/^  \(-[^ ]*\).*/\1/p' "$1"; }

checked=0
for p in marvik marvik32 korva32; do
    bin=$build/$p
    [ -x "$bin" ] || continue
    checked=$((checked + 1))
    python3 "$src/tools/make-manual.py" "$src/docs/man/$p.txt" --print-usage >"$work/$p.want" ||
        { fail "$p: the manual source does not read"; continue; }
    "$bin" --help >"$work/$p.help" 2>&1 || fail "$p --help exits with $?"
    diff -u "$work/$p.want" "$work/$p.help" >"$work/$p.diff" ||
        { fail "$p --help differs from docs/man/$p.txt:"; cat "$work/$p.diff"; }
    page=$build/man/$p.1
    [ -f "$page" ] || { fail "no page $page"; continue; }
    cmp -s "$page" <(gzip -dc "$build/man/$p.1.gz") || fail "$p.1.gz is not $p.1"
    if command -v man >/dev/null && command -v groff >/dev/null; then
        LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/$p.txt" \
            2>"$work/$p.warn" || fail "man cannot render $p.1"
        [ -s "$work/$p.warn" ] && { fail "$p.1 renders with warnings:"; cat "$work/$p.warn"; }
        grep -q "^NAME" "$work/$p.txt" || fail "$p.1 has no NAME section"
        for o in $(options_of "$work/$p.help"); do
            grep -q -- "^ *$o\b" "$work/$p.txt" || fail "$p.1 does not list $o"
        done
    elif [ -n "${CI:-}" ]; then
        fail "man or groff is not installed"
    fi
done
[ "$checked" -gt 0 ] || fail "no program built in $build"

# The completion, run as bash runs it for a Tab after the words given.
completion=$src/data/completion/marvik
complete_words() {  # WORD... : the choices for the last word, one a line, sorted
    (cd "$work/files" && bash -c 'source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        "$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort)
}
mkdir -p "$work/files/sub"
touch "$work/files/"{a.raw,b.raw,c.cir,notes.txt,out.png,s.mvks}
expect() {  # WANT WORD... : the choices are WANT (blank-separated)
    local want=$1
    shift
    local got
    got=$(complete_words "$@" | tr '\n' ' ')
    [ "$got" = "$want " ] || fail "completing '$*': got '$got', want '$want'"
}
expect "a.raw b.raw sub" marvik ""
expect "a.raw" marvik -c "plot v(a)" a
expect "out.png sub" marvik a.raw -o ""
expect "c.cir sub" korva32 ""
expect "a.raw b.raw sub" korva32 c.cir -r ""
expect "" marvik -c ""
expect "a.raw b.raw sub" marvik32 ""
expect "s.mvks sub" marvik32 --session ""
for p in marvik marvik32 korva32; do
    [ -f "$work/$p.help" ] || continue
    for o in $(options_of "$work/$p.help"); do
        complete_words "$p" - | grep -qx -- "$o" || fail "the completion of $p lacks $o"
    done
done

[ "$failures" -eq 0 ] && echo "manual pages, --help and completion agree for $checked programs"
exit $((failures > 0))
