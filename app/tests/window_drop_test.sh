#!/usr/bin/env bash
# Files dropped on a real window on a virtual X display, sent as a file
# manager sends them (the X drag-and-drop protocol, by the small client
# xdnd_drop): the first opens in that window after its save prompt, the
# other opens in a window of its own. Exits 77 (skipped) only when the
# virtual display or its tools are missing.
set -u
tessel=$1
drop=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
begin_window_test xdotool
start_xvfb "$work" 1024x768x24

printf 'aaa\n' >"$work/a.txt"
printf 'bbb\n' >"$work/b b.txt"
printf 'ccc\n' >"$work/c.txt"
open_editor_window "$work/a.txt"
first=$tpid
titled() { [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == "$2" ]]; }
wait_for titled "$wid" "a.txt - Tessel" || fail "the window shows '$(xdotool getwindowname "$wid")'"
xdotool type --delay 50 x

# Two files at once, on the text: the window asks about a.txt first.
"$drop" "$wid" 100 100 "$work/b b.txt" "$work/c.txt" >"$work/drop.log" 2>&1 ||
    fail "the window did not take the drop"
# The other file opens in a window of its own meanwhile.
other() { [[ -n "$(xdotool search --name '^c\.txt - Tessel$' 2>/dev/null | head -n 1)" ]]; }
wait_for other || fail "c.txt opened in no window of its own"
wc=$(xdotool search --name '^c\.txt - Tessel$' | head -n 1)
other_pid=$(xdotool getwindowpid "$wc" 2>/dev/null)
pids+=("$other_pid")
[[ -n "$other_pid" && "$other_pid" != "$first" ]] || fail "c.txt opened in the first window's copy"
sleep 0.5
[[ "$(xdotool getwindowname "$wid")" == "*a.txt - Tessel" ]] ||
    fail "the first window shows '$(xdotool getwindowname "$wid")' before its save prompt was answered"
# Yes (Return) saves a.txt; then b b.txt opens in this window.
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
xdotool key --delay 50 Return
wait_for titled "$wid" "b b.txt - Tessel" ||
    fail "after the prompt the first window shows '$(xdotool getwindowname "$wid")'"
[[ "$(cat "$work/a.txt")" == "xaaa" ]] || fail "a.txt reads '$(cat "$work/a.txt")' after Yes"
kill -0 "$first" 2>/dev/null || fail "the first window ended"
echo "PASS: a drop of two files opens the first in the window after its prompt, the other in a window of its own"
