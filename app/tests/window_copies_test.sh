#!/usr/bin/env bash
# Copies of the editor on one profile in real windows on a virtual X display:
# a file named to a second copy is never dropped. The first copy, showing
# only its unchanged new document, takes the file; a copy started with a
# file the first has open brings it to the front; a copy started with
# another file while the first holds one opens it in a window of its own;
# a file that cannot be opened gives a message and a non-zero status. Exits
# 77 (skipped) only when the virtual display cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
begin_window_test xdotool
start_xvfb "$work" 1024x768x24

printf 'bee\n' >"$work/b.cpp"
printf 'sea\n' >"$work/c.cpp"
start() {  # name, args...: starts a copy in the background, its pid in $started
    local name=$1
    shift
    "$tessel" --zoom 1 --profile "$work/profile" "$@" >"$work/$name.log" 2>&1 &
    started=$!
    pids+=("$started")
}
title_of() { xdotool search --pid "$1" 2>/dev/null | head -n 1 | xargs -r xdotool getwindowname 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
windows_named() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }

start first
first=$started
has_window() { [[ -n "$(title_of "$first")" ]]; }
wait_for has_window || fail "no window of the first copy appeared"
sleep 0.5

# The first copy shows only its new document: it takes b.cpp, the second ends with 0.
start second "$work/b.cpp"
second=$started
wait_for ended "$second" || fail "the second copy did not hand b.cpp over"
wait "$second"
status=$?
[[ $status -eq 0 ]] || fail "the second copy ended with status $status"
shows_b() { [[ "$(title_of "$first")" == "b.cpp - Tessel" ]]; }
wait_for shows_b || fail "the first copy shows '$(title_of "$first")', not b.cpp"

# b.cpp again: the first copy comes forward, no second window.
start again "$work/b.cpp"
again=$started
wait_for ended "$again" || fail "the copy started with the open b.cpp did not end"
wait "$again"
status=$?
[[ $status -eq 0 ]] || fail "the copy started with the open b.cpp ended with status $status"
[[ $(windows_named "b.cpp - Tessel") -eq 1 ]] || fail "b.cpp shows in $(windows_named "b.cpp - Tessel") windows"

# c.cpp while the first holds b.cpp: a window of its own, both shown.
start third "$work/c.cpp"
third=$started
shows_c() { [[ "$(title_of "$third")" == "c.cpp - Tessel" ]]; }
wait_for shows_c || fail "the third copy shows '$(title_of "$third")', not c.cpp"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
[[ "$(title_of "$first")" == "b.cpp - Tessel" ]] || fail "the first copy now shows '$(title_of "$first")'"

# A file in a folder that does not exist: its own window says why, then status 1.
start missing "$work/no/such/file.cpp"
missing=$started
has_missing_window() { [[ -n "$(title_of "$missing")" ]]; }
wait_for has_missing_window || fail "the copy with a missing file showed no window"
sleep 0.5
wid=$(xdotool search --pid "$missing" | head -n 1)
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Return
wait_for ended "$missing" || fail "the copy with a missing file did not end after its message"
wait "$missing"
status=$?
[[ $status -ne 0 ]] || fail "the copy with a missing file ended with status 0"
echo "PASS: a named file is taken by the fresh copy, brought forward when open, or opened in a window of its own"
