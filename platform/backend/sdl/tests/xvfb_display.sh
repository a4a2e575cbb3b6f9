# Sourced by the real-window tests.

# Waits until the command given succeeds: up to 30 s, since a sanitizer build
# started beside a full parallel test run can take seconds to answer.
wait_for() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts Xvfb on a display number nobody uses and exports DISPLAY. Sets
# xvfb_pid; exits 77 (skipped) only when the virtual display cannot start.
# The caller kills xvfb_pid when done.
# Arguments: the work folder for the server's log, the screen (WxHxD).
start_xvfb() {
    local work=$1 screen=${2:-800x900x24} display=""
    # The server picks the number itself and tells it (-displayfd): two tests
    # that looked for a free number at the same moment would share one.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 300); do
        display=$(head -n 1 "$work/display" 2>/dev/null)
        [[ -n "$display" && -e /tmp/.X11-unix/X$display ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [[ -z "$display" || ! -e /tmp/.X11-unix/X$display ]]; then
        echo "SKIP: Xvfb cannot start here:"
        cat "$work/xvfb.log"
        exit 77
    fi
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# The common start of a real-window test: exits 77 (skipped) when Xvfb or
# one of the tools named is missing; makes the work folder ($work) and the
# list of programs the test started ($pids, ended on exit with the display
# and the folder). `fail MESSAGE` says what failed, shows every log in the
# work folder and exits 1. The libraries SDL loads keep allocations until
# exit that the leak checker would report; our own code's leaks are checked
# by the headless tests.
begin_window_test() {
    local tool
    for tool in Xvfb "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    work=$(mktemp -d)
    xvfb_pid=""
    pids=()
    trap end_window_test EXIT
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
}

end_window_test() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log; do
        [[ -e "$log" ]] || continue
        echo "--- $log:"
        cat "$log"
    done
    exit 1
}

# Starts the editor ($tessel) at zoom 1 on the work folder's profile with the
# arguments given, its output in tessel.log; waits for its window and focuses
# it. Sets tpid and wid.
open_editor_window() {
    "$tessel" --zoom 1 --profile "$work/profile" "$@" >"$work/tessel.log" 2>&1 &
    tpid=$!
    pids+=("$tpid")
    wid=""
    wait_for editor_window_shown || fail "no window of tessel appeared"
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    sleep 0.3
}
editor_window_shown() {
    wid=$(xdotool search --pid "$tpid" 2>/dev/null | head -n 1)
    [[ -n "$wid" ]]
}
