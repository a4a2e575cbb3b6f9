# Sourced by the real-window tests: starts Xvfb on a display number nobody
# uses and exports DISPLAY. Sets xvfb_pid; exits 77 (skipped) only when the
# virtual display cannot start. The caller kills xvfb_pid when done.
# Arguments: the work folder for the server's log, the screen (WxHxD).
start_xvfb() {
    local work=$1 screen=${2:-800x900x24} display="" n
    for n in $(seq 87 160); do
        if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
            display=$n
            break
        fi
    done
    [[ -n "$display" ]] || { echo "SKIP: no free X display number"; exit 77; }
    Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [[ -e /tmp/.X11-unix/X$display ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [[ ! -e /tmp/.X11-unix/X$display ]]; then
        echo "SKIP: Xvfb cannot start here:"
        cat "$work/xvfb.log"
        exit 77
    fi
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
