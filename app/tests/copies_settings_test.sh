#!/usr/bin/env bash
# Two copies of the program on one profile, running side by side, each with
# its own file, ending at the same moment, each writing its settings as it
# exits (the font size, the recent files, the file types): round after round
# the settings file stays whole (never set aside as damaged, no temporary
# file left), and the recent-file list holds the files of both copies.
set -u
tessel=$1
work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 4>&- 2>/dev/null
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work"/*.log 2>/dev/null; exit 1; }
reg="$work/profile/registry.reg"

for round in 1 2 3 4 5; do
    printf 'alpha\n' >"$work/a$round.txt"
    printf 'beta\n' >"$work/b$round.txt"
    rm -f "$work/fa" "$work/fb"
    mkfifo "$work/fa" "$work/fb"
    # Steps come through the pipes as they are written: both copies have
    # started (and read the settings) before either ends.
    "$tessel" --profile "$work/profile" --script - "$work/a$round.txt" <"$work/fa" >>"$work/a.log" 2>&1 &
    a=$!
    "$tessel" --profile "$work/profile" --script - "$work/b$round.txt" <"$work/fb" >>"$work/b.log" 2>&1 &
    b=$!
    pids=("$a" "$b")
    exec 3>"$work/fa" 4>"$work/fb"
    printf 'key Ctrl+Plus\nexpect-caret 0 0\n' >&3
    printf 'key Ctrl+Minus\nexpect-caret 0 0\n' >&4
    sleep 1
    printf 'key Ctrl+Q\n' >&3
    printf 'key Ctrl+Q\n' >&4
    exec 3>&- 4>&-
    wait "$a" || fail "round $round: the first copy failed"
    wait "$b" || fail "round $round: the second copy failed"
    pids=()

    [[ -f "$reg" ]] || fail "round $round: no settings file was written"
    ls "$work/profile" | grep -q damaged && fail "round $round: the settings file was set aside as damaged"
    ls "$work/profile" | grep -q '\.tmp-' && fail "round $round: a temporary settings file was left: $(ls "$work/profile")"
    grep -q "a$round\\.txt" "$reg" || fail "round $round: a$round.txt is missing from the recent files: $(cat "$reg")"
    grep -q "b$round\\.txt" "$reg" || fail "round $round: b$round.txt is missing from the recent files: $(cat "$reg")"
    grep -q '"FontSize"=dword:' "$reg" || fail "round $round: the font size is missing: $(cat "$reg")"
    grep -qi 'tessel_header_file' "$reg" || fail "round $round: the file types are missing: $(cat "$reg")"
done
echo "PASS: two copies ending at once keep one whole settings file with both copies' recent files"
