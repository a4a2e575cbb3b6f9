#!/usr/bin/env bash
# The X primary selection in a real window on a virtual X display: text
# selected in the editor is what another program (xclip) reads as PRIMARY,
# and a middle click pastes what another program offers as PRIMARY where the
# button was pressed, leaving the clipboard out of it both ways. Exits 77
# (skipped) only when the virtual display or its tools are missing.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
begin_window_test xdotool xclip
start_xvfb "$work" 1024x768x24

printf 'alpha beta\ngamma\n' >"$work/doc.txt"
# The clipboard holds something else all along.
printf 'from the clipboard' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
pids+=($!)
open_editor_window "$work/doc.txt"
titled() { [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "doc.txt - Tessel" ]]; }
wait_for titled || fail "the window shows '$(xdotool getwindowname "$wid")'"

# Selected in the editor: another program reads it as PRIMARY.
xdotool key --delay 50 shift+End
primary_is() { [[ "$(timeout 5 xclip -o -selection primary 2>/dev/null)" == "$1" ]]; }
wait_for primary_is "alpha beta" ||
    fail "PRIMARY holds '$(timeout 5 xclip -o -selection primary 2>&1)', not the selection"
[[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "from the clipboard" ]] ||
    fail "selecting changed the clipboard"
# A line and a half, with its line end as the desktop writes it (LF).
xdotool key --delay 50 Home shift+Down shift+Right shift+Right
wait_for primary_is $'alpha beta\nga' ||
    fail "PRIMARY holds '$(timeout 5 xclip -o -selection primary 2>&1)', not the two lines"

# Another program offers two lines as PRIMARY; a middle click at the very
# start of the text (the first row, below the 20-pixel caption) pastes them
# there, not at the caret (at the end of the first line).
xdotool key --delay 50 ctrl+Home End
printf 'one\ntwo ' | xclip -quiet -selection primary >/dev/null 2>&1 &
pids+=($!)
primary_offered() { primary_is $'one\ntwo '; }
wait_for primary_offered || fail "xclip's PRIMARY could not be read back"
xdotool mousemove --window "$wid" 3 26 click 2
sleep 0.5
xdotool key --delay 50 ctrl+s
saved() { [[ "$(cat "$work/doc.txt")" == $'one\ntwo alpha beta\ngamma' ]]; }
wait_for saved || fail "after the middle click the file reads: $(cat "$work/doc.txt")"
[[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "from the clipboard" ]] ||
    fail "the middle click changed the clipboard"
echo "PASS: a selection is offered as PRIMARY, a middle click pastes PRIMARY where it is pressed"
