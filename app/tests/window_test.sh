#!/usr/bin/env bash
# The editor in a real window on a virtual X display of 1280x1024: a zoom
# too large for the screen is lowered (and said so), the window's title
# names the document and its modified mark, the desktop's own clipboard
# (xclip) exchanges LF lines both ways, Alt+letter presses a dialog's
# controls and Ctrl+Q ends the program. Exits 77 (skipped) only when the
# virtual display cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=""
tpid=""
clip_pid=""
cleanup() {
    [[ -n "$tpid" ]] && kill "$tpid" 2>/dev/null
    [[ -n "$clip_pid" ]] && kill "$clip_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- tessel's output:"; cat "$work/tessel.log" 2>/dev/null
    exit 1
}

for tool in Xvfb xdotool xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
start_xvfb "$work" 1280x1024x24

# Another program copies two lines with LF ends.
printf 'one\ntwo\n' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
clip_pid=$!
wait_for xclip -o -selection clipboard >/dev/null 2>&1 || fail "xclip could not own the clipboard"

printf 'start\r\n' >"$work/doc.txt"
# The desktop libraries SDL loads keep allocations until exit that the leak
# checker would report; our own code's leaks are checked by the headless tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
"$tessel" --zoom 2 --profile "$work/profile" "$work/doc.txt" >"$work/tessel.log" 2>&1 &
tpid=$!

wid=""
find_window() { wid=$(xdotool search --all --onlyvisible --pid "$tpid" --name Tessel 2>/dev/null | head -n 1); [[ -n "$wid" ]]; }
wait_for find_window || fail "no window of tessel appeared"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3

# At zoom 2 the 480x640 screen would be 960x1280, taller than the screen;
# at zoom 1 the window takes two thirds of the screen's height, 3:4.
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
[[ "$geometry" == "511x682" ]] || fail "the window is $geometry, not 511x682"
grep -q -- "--zoom 2 would make the window larger than the screen's usable area (1280x1024); using --zoom 1" \
    "$work/tessel.log" || fail "no word on standard error about the lowered zoom"

title_is() { [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "$1" ]]; }
wait_for title_is "doc.txt - Tessel" || fail "the window's title is '$(xdotool getwindowname "$wid")'"

# Paste at the end: the LF lines become lines of the document (CR LF, its mode).
xdotool key --delay 30 ctrl+End ctrl+v
wait_for title_is "*doc.txt - Tessel" || fail "modified, the title is '$(xdotool getwindowname "$wid")'"
xdotool key --delay 30 ctrl+s
saved_is() { [[ "$(od -An -c "$work/doc.txt" | tr -s ' \n' ' ')" == "$1" ]]; }
wait_for saved_is ' s t a r t \r \n o n e \r \n t w o \r \n ' ||
    fail "after the paste the file holds: $(od -An -c "$work/doc.txt")"

# Copy everything: other programs get LF line ends.
xdotool key --delay 30 ctrl+a ctrl+c
clip_is() { [[ "$(xclip -o -selection clipboard 2>/dev/null | od -An -c | tr -s ' \n' ' ')" == "$1" ]]; }
wait_for clip_is ' s t a r t \n o n e \n t w o \n ' ||
    fail "the desktop clipboard holds: $(xclip -o -selection clipboard | od -An -c)"


# Replace with the keyboard: Alt+P goes to "Re&place with:", Alt+A is Replace All.
xdotool key --delay 30 ctrl+h
wait_for title_is "Replace - doc.txt - Tessel" || fail "with Replace up the title is '$(xdotool getwindowname "$wid")'"
xdotool type --delay 30 "one"
xdotool key --delay 30 alt+p
xdotool type --delay 30 "1"
xdotool key --delay 30 alt+a Escape
wait_for title_is "*doc.txt - Tessel" || fail "after Replace the title is '$(xdotool getwindowname "$wid")'"
xdotool key --delay 30 ctrl+s
wait_for saved_is ' s t a r t \r \n 1 \r \n t w o \r \n ' ||
    fail "after Replace All the file holds: $(od -An -c "$work/doc.txt")"

# Ctrl+Q ends the program (nothing is left to save).
xdotool key --delay 30 ctrl+q
ended() { ! kill -0 "$tpid" 2>/dev/null; }
wait_for ended || fail "tessel did not end after Ctrl+Q"
wait "$tpid"
status=$?
tpid=""
[[ $status -eq 0 ]] || fail "tessel ended with status $status"
echo "PASS: zoom, title, clipboard, dialog keys and Ctrl+Q in a real window"
