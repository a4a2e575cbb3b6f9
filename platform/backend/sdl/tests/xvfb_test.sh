#!/usr/bin/env bash
# Runs tessel in a real window on a virtual X display: types and clicks with
# xdotool, then checks the file the program writes on Ctrl+S. Exits 77
# (skipped) only when the virtual display cannot start.
set -u
tessel=$1
work=$(mktemp -d)
xpid=""
tpid=""
cleanup() {
    [[ -n "$tpid" ]] && kill "$tpid" 2>/dev/null
    [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- tessel's output:"; cat "$work/tessel.log" 2>/dev/null
    exit 1
}

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool is not installed (scripts/setup.sh installs them)"
    exit 77
fi

source "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$work" 800x900x24
xpid=$xvfb_pid

# The desktop libraries SDL loads (X11, D-Bus, GL drivers) keep allocations
# until exit that the leak checker would report; our own code's leaks are
# checked by the headless tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
"$tessel" --zoom 1 --profile "$work/profile" "$work/out file.txt" >"$work/tessel.log" 2>&1 &
tpid=$!

wid=""
for _ in $(seq 1 300); do
    wid=$(xdotool search --name '^Tessel$' 2>/dev/null | head -n 1)
    [[ -n "$wid" ]] && break
    kill -0 "$tpid" 2>/dev/null || fail "tessel ended before its window appeared"
    sleep 0.1
done
[[ -n "$wid" ]] || fail "no window named Tessel appeared"

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool mousemove --window "$wid" 200 300
sleep 0.3
xdotool type --delay 30 "hello xvfb"
xdotool key --delay 30 Return
xdotool type --delay 30 "second"
# A click at the start of the first line moves the caret there.
xdotool mousemove --window "$wid" 1 25 click 1
sleep 0.2
xdotool type --delay 30 ">"
xdotool key --delay 30 ctrl+s

expected=$'>hello xvfb\nsecond'
got=""
for _ in $(seq 1 300); do
    if [[ -f "$work/out file.txt" ]]; then
        got=$(cat "$work/out file.txt")
        [[ "$got" == "$expected" ]] && break
    fi
    sleep 0.1
done
[[ "$got" == "$expected" ]] || fail "the saved text is '$got', expected '$expected'"

xdotool key --delay 30 ctrl+q
for _ in $(seq 1 300); do
    kill -0 "$tpid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$tpid" 2>/dev/null; then
    fail "tessel did not end after Ctrl+Q"
fi
wait "$tpid"
status=$?
tpid=""
[[ $status -eq 0 ]] || fail "tessel ended with status $status"
echo "PASS: typed, clicked and saved through a real window"
