# Sourced by the real-window tests that read pictures of the window, after
# xvfb_display.sh: starting the program and ending it, and pictures (xwd).

pixels="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/screen_pixels.py"

# Starts "$tessel" with the arguments given (its output in $work/tessel.log)
# and waits for its window to show TITLE. Sets tpid, wid and geometry (WxH).
# Arguments: TITLE, then the program's arguments.
start_tessel() {
    local title=$1
    shift
    "$tessel" "$@" >"$work/tessel.log" 2>&1 &
    tpid=$!
    started="$*"
    pids+=("$tpid")
    find_window() { wid=$(xdotool search --all --onlyvisible --pid "$tpid" --name Tessel 2>/dev/null | head -n 1); [[ -n "$wid" ]]; }
    wait_for find_window || fail "no window of tessel appeared ($*)"
    wait_for title_is "$title" || fail "the window's title is '$(xdotool getwindowname "$wid")', not '$title'"
    geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

title_is() { [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "$1" ]]; }

# Ends the program started last with Ctrl+Q; fails unless it ends with status 0.
quit_tessel() {
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    xdotool key --delay 30 ctrl+q
    ended() { ! kill -0 "$tpid" 2>/dev/null; }
    wait_for ended || fail "tessel ($*) did not end after Ctrl+Q"
    wait "$tpid" || fail "tessel ($started) ended with status $?"
}

# A picture of the program's window in FILE.
shot() { xwd -silent -id "$wid" -out "$1" 2>/dev/null; }

# True when the number A is at least B.
at_least() { python3 -c "import sys; sys.exit(0 if float('$1') >= float('$2') else 1)"; }
