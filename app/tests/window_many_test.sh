#!/usr/bin/env bash
# Several windows in real windows on a virtual X display, one copy of the
# program each: Ctrl+Tab brings the next window to the front and
# Ctrl+Shift+Tab the previous one; New Window (Ctrl+Shift+N) opens an empty
# one; Exit (Ctrl+Q) asks about each window with changes, one at a time, and
# ends them all. Exits 77 (skipped) only when the virtual display cannot
# start or its tools are missing.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
begin_window_test xdotool xwininfo
start_xvfb "$work" 1024x768x24

printf 'aaa\n' >"$work/a.txt"
printf 'bbb\n' >"$work/b.txt"
window_of() { xdotool search --pid "$1" 2>/dev/null | head -n 1; }
"$tessel" --zoom 1 --profile "$work/profile" "$work/a.txt" >"$work/a.log" 2>&1 &
a=$!
pids+=("$a")
has_a() { [[ -n "$(window_of "$a")" ]]; }
wait_for has_a || fail "no window of the first copy appeared"
sleep 0.5
"$tessel" --zoom 1 --profile "$work/profile" "$work/b.txt" >"$work/b.log" 2>&1 &
b=$!
pids+=("$b")
has_b() { [[ -n "$(window_of "$b")" ]]; }
wait_for has_b || fail "no window of the second copy appeared"
sleep 0.5
wa=$(window_of "$a")
wb=$(window_of "$b")
# The window on top: the first of the root's children (top-most first) that is one of ours.
top_is() {
    local top
    top=$(xwininfo -root -children | grep -oE '0x[0-9a-f]+ "(a|b)\.txt - Tessel"' | head -n 1 | cut -d' ' -f1)
    [[ $((top)) -eq $1 ]]
}
# The program sees the focus a moment after the server has moved it.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.3; }

# Both copies have started and raised themselves; then the first goes on top.
b_titled() { [[ "$(xdotool getwindowname "$wb" 2>/dev/null)" == "b.txt - Tessel" ]]; }
wait_for b_titled || fail "the second window shows '$(xdotool getwindowname "$wb")'"
raise_a() { xdotool windowraise "$wa"; top_is "$wa"; }
wait_for raise_a || fail "the first window could not be raised"
focus "$wa"
xdotool key --delay 50 ctrl+Tab
wait_for top_is "$wb" || fail "Ctrl+Tab did not bring the second window to the front"
focus "$wb"
xdotool key --delay 50 ctrl+shift+Tab
wait_for top_is "$wa" || fail "Ctrl+Shift+Tab did not bring the first window back"
focus "$wa"
xdotool key --delay 50 ctrl+Next
wait_for top_is "$wb" || fail "Ctrl+PageDown did not bring the second window to the front"

# New Window: a third, empty window of its own.
focus "$wa"
xdotool key --delay 50 ctrl+shift+n
third_window() { [[ -n "$(xdotool search --name '^Untitled\.cpp - Tessel$' 2>/dev/null | head -n 1)" ]]; }
wait_for third_window || fail "Ctrl+Shift+N opened no new window"
wn=$(xdotool search --name '^Untitled\.cpp - Tessel$' | head -n 1)
focus "$wn"
third_pid=$(xdotool getwindowpid "$wn" 2>/dev/null)
[[ -n "$third_pid" && "$third_pid" != "$a" && "$third_pid" != "$b" ]] || fail "the new window is not a copy of its own"
pids+=("$third_pid")

# Exit in the first window with changes in the first two: the others ask
# in turn (Return answers Yes, which saves), then the first.
focus "$wb"
xdotool type --delay 50 y
focus "$wa"
xdotool type --delay 50 x
xdotool key --delay 50 ctrl+q
ended() { ! kill -0 "$1" 2>/dev/null; }
saved() { [[ "$(cat "$work/$1")" == "$2" ]]; }
# The other windows are asked in the order they were opened: the second.
sleep 0.5
kill -0 "$a" 2>/dev/null || fail "the first window ended before the others were asked"
focus "$wb"
xdotool key --delay 50 Return
wait_for saved b.txt ybbb || fail "the second window's Yes did not save b.txt: $(cat "$work/b.txt")"
b_ended() { ended "$b"; }
wait_for b_ended || fail "the second window did not end after its answer"
# The new window has nothing to ask about and ends; then the first asks.
third_ended() { ended "$third_pid"; }
wait_for third_ended || fail "the unchanged new window did not end on Exit"
saved a.txt aaa || fail "a.txt was written before its window asked"
kill -0 "$a" 2>/dev/null || fail "the first window ended without asking"
focus "$wa"
xdotool key --delay 50 Return
wait_for saved a.txt xaaa || fail "the first window's Yes did not save a.txt: $(cat "$work/a.txt")"
a_ended() { ended "$a"; }
wait_for a_ended || fail "the first window did not end after its answer"
echo "PASS: Ctrl+Tab and Ctrl+Shift+Tab switch windows, Ctrl+Shift+N opens one, Exit asks each window in turn"
