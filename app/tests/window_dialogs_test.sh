#!/usr/bin/env bash
# Dialog sizes in a real window on a virtual X display, read from pictures of
# the window (xwd): what a dialog changes on the window is its box. In a
# window of the device's 480x640 Find, Options, Jump to Line, the outline and
# Open fill it as on the device; in a 1920x1080 window each is a box centred
# over the window, no larger than it: the dialogs of a few fields as large as
# their controls, the lists half the width and two thirds of the height.
# Exits 77 (skipped) only when the virtual display cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
source "$here/window_pictures.sh"
begin_window_test xdotool xwd python3
start_xvfb "$work" 1920x1080x24

for n in $(seq 1 200); do echo "int f$n() { return $n; }"; done >"$work/doc.cpp"

# The box the dialog now up took: what differs from the pictures before it
# (several, so that the caret blinking is not taken for part of it).
box=""
dialog_box() {
    shot "$work/dialog.xwd" || return 1
    box=$($pixels box "$work/dialog.xwd" "$work"/before-*.xwd)
    [[ "$box" != none ]]
}

check_dialogs() {
    local size=$1 w=${1%x*} h=${1#*x}
    start_tessel "doc.cpp - Tessel" --size "$size" --profile "$work/profile-$size" "$work/doc.cpp"
    [[ "$geometry" == "$size" ]] || fail "the window is $geometry, not $size"
    rm -f "$work"/before-*.xwd
    for n in 1 2 3 4 5; do
        sleep 0.25
        shot "$work/before-$n.xwd" || fail "no picture of the window"
    done

    local name keys kind
    while IFS='|' read -r name keys kind; do
        if [[ "$keys" == menu ]]; then
            # File > Options...: the menu bar is along the bottom, File first.
            xdotool mousemove --window "$wid" 17 $((h - 14)) click 1
            sleep 0.3
            xdotool key --delay 40 Down Down Down Down Down Down Down Down Down Return
        else
            xdotool key --delay 30 "$keys"
        fi
        wait_for title_is "$name - doc.cpp - Tessel" ||
            fail "$size: after $keys the title is '$(xdotool getwindowname "$wid")', not '$name - doc.cpp - Tessel'"
        wait_for dialog_box || fail "$size: $name changed nothing on the window"
        sleep 0.3
        dialog_box
        cp "$work/dialog.xwd" "$work/$size-$kind-${name// /_}.xwd"
        read -r left top right bottom <<<"$box"
        local bw=$((right - left)) bh=$((bottom - top))
        echo "$size: $name at $left,$top ${bw}x$bh"
        ((left >= 0 && top >= 0 && right <= w && bottom <= h)) ||
            fail "$size: $name ($box) goes beyond the window"
        if ((w <= 480 && h <= 640)); then
            ((bw == w && bh == h)) || fail "$size: $name is ${bw}x$bh; on the device's size it fills the window"
        else
            local off=$((left - (w - right)))
            ((off >= -2 && off <= 2)) || fail "$size: $name ($box) is not centred across the window"
            if [[ "$name" != Find ]]; then  # Find moves up or down off the match
                off=$((top - (h - bottom)))
                ((off >= -2 && off <= 2)) || fail "$size: $name ($box) is not centred down the window"
            fi
            if [[ "$kind" == fields ]]; then
                ((bw <= 600 && bh <= h / 2)) ||
                    fail "$size: $name is ${bw}x$bh; a dialog of a few fields takes the room they need"
            else
                ((bw >= w / 2 - 2 && bw <= w / 2 + 2 && bh >= h * 2 / 3 - 2 && bh <= h * 2 / 3 + 2)) ||
                    fail "$size: the list dialog $name is ${bw}x$bh, not half the width and two thirds of the height"
            fi
        fi
        xdotool key --delay 30 Escape
        wait_for title_is "doc.cpp - Tessel" || fail "$size: Escape did not close $name"
    done <<'DIALOGS'
Find|ctrl+f|fields
Jump To Line|ctrl+g|fields
Options|menu|fields
File Outline|ctrl+2|list
Open|ctrl+o|list
DIALOGS

    quit_tessel
}

check_dialogs 480x640
check_dialogs 1920x1080
echo "PASS: dialogs fill a 480x640 window and are centred boxes of their content's size in a 1920x1080 one"
