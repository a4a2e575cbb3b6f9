#!/usr/bin/env bash
# The editor in a real window on a virtual X display: an Alt held for a
# shortcut (Alt+digit, Alt+Backspace) leaves the menu closed, so the letter
# typed next is text, while Alt pressed alone still opens the File menu; and
# a second copy on the same profile brings the first to the front and ends
# silently with status 0. Exits 77 (skipped) only when the virtual display
# cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
begin_window_test xdotool
start_xvfb "$work" 1024x768x24

printf 'one\ntwo\nthree\n' >"$work/doc.txt"
open_editor_window "$work/doc.txt"

# A second copy on the same profile while the first's caption is "Tessel":
# the first comes to the front, the second ends at once with status 0 and
# says nothing.
"$tessel" --zoom 1 --profile "$work/profile" "$work/doc.txt" >"$work/second.log" 2>&1 &
second=$!
second_ended() { ! kill -0 "$second" 2>/dev/null; }
if ! wait_for second_ended; then
    kill "$second" 2>/dev/null
    wait "$second" 2>/dev/null
    fail "the second copy did not hand over and end"
fi
wait "$second"
status=$?
[[ $status -eq 0 ]] || fail "the second copy ended with status $status: $(cat "$work/second.log")"
[[ ! -s "$work/second.log" ]] || fail "the second copy said: $(cat "$work/second.log")"
kill -0 "$tpid" 2>/dev/null || fail "the first copy ended"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.2

saved_is() { [[ "$(cat "$work/doc.txt")" == "$1" ]]; }
# Bookmark 1 on the first line, go to the end, Alt+1 back; then "x" is text,
# not the File menu's Exit.
xdotool key --delay 50 ctrl+shift+1 ctrl+End alt+1
xdotool type --delay 50 x
xdotool key --delay 50 ctrl+s
wait_for saved_is $'xone\ntwo\nthree' || fail "after Alt+1 and x the file holds: $(cat "$work/doc.txt")"
# Alt+Backspace undoes the x; the "y" typed next is text again.
xdotool key --delay 50 alt+BackSpace
xdotool type --delay 50 y
xdotool key --delay 50 ctrl+s
wait_for saved_is $'yone\ntwo\nthree' || fail "after Alt+Backspace and y the file holds: $(cat "$work/doc.txt")"
kill -0 "$tpid" 2>/dev/null || fail "tessel ended"

# Alt alone still opens the File menu: its x is Exit, which ends the program.
xdotool key --delay 50 alt
sleep 0.3
xdotool type --delay 50 x
ended() { ! kill -0 "$tpid" 2>/dev/null; }
wait_for ended || fail "Alt, then x did not run File>Exit"
wait "$tpid"
status=$?
[[ $status -eq 0 ]] || fail "tessel ended with status $status"
echo "PASS: Alt shortcuts leave the menu closed, Alt alone opens it; a second copy ends silently"
