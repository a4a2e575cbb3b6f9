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
