#!/usr/bin/env bash
# Zoom in a real window on a virtual X display, read from pictures of the
# window (xwd): at --zoom 2 the text is drawn at the window's resolution (its
# pixels are not the zoom-1 picture's pixels doubled) with the layout of zoom 1,
# and the window shows what `--snapshot --zoom 2` draws; `--snapshot` without
# a zoom stays at the device's size. Exits 77 (skipped) only when the virtual
# display cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
source "$here/window_pictures.sh"
begin_window_test xdotool xwd python3
start_xvfb "$work" 1600x1400x24

python3 - "$work/doc.cpp" <<'PY'
import sys
lines = ["// Sharp text at every zoom: %d" % n for n in range(3)]
lines += ["int value%d = %d;  /* a comment */" % (n, n * 7) for n in range(25)]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
mkdir -p "$work/profile"
cp -r "$work/profile" "$work/profile1"
cp -r "$work/profile" "$work/profile2"

# The pictures without a window: the device's size, and twice it at --zoom 2.
"$tessel" --snapshot "$work/one.png" --profile "$work/profile1" "$work/doc.cpp" ||
    fail "--snapshot did not run"
"$tessel" --snapshot "$work/two.png" --zoom 2 --profile "$work/profile2" "$work/doc.cpp" ||
    fail "--snapshot --zoom 2 did not run"
[[ "$($pixels size "$work/one.png")" == 480x640 ]] ||
    fail "--snapshot without a zoom is $($pixels size "$work/one.png"), not 480x640"
[[ "$($pixels size "$work/two.png")" == 960x1280 ]] ||
    fail "--snapshot --zoom 2 is $($pixels size "$work/two.png"), not 960x1280"

start_tessel "doc.cpp - Tessel" --zoom 2 --size 480x640 --profile "$work/profile" "$work/doc.cpp"
[[ "$geometry" == "960x1280" ]] || fail "at zoom 2 the window is $geometry, not 960x1280"

# The window is shown as the program drew it; only the blinking caret may differ.
shows_snapshot() {
    shot "$work/shot.xwd" || return 1
    same=$($pixels same "$work/shot.xwd" "$work/two.png")
    at_least "$same" 0.999
}
wait_for shows_snapshot ||
    fail "the window shows $same of the pixels of --snapshot --zoom 2 (wanted at least 0.999)"

# Text drawn at the window's resolution: in the text's area, squares of 2 x 2
# pixels on the grid of the layout are mostly not of one colour (where every
# pixel of the zoom-1 picture is doubled, none is).
sharp=$($pixels sharpness "$work/shot.xwd" 2 0 40 900 1150)
at_least "$sharp" 0.5 ||
    fail "at zoom 2 only $sharp of the text's 2x2 squares are not one colour: the text is doubled pixels"
# The same layout as zoom 1: most logical pixels have the zoom-1 picture's colour.
layout=$($pixels layout "$work/one.png" "$work/shot.xwd" 2)
at_least "$layout" 0.9 ||
    fail "at zoom 2 only $layout of the logical pixels match the zoom-1 picture: the layout moved"
quit_tessel
echo "PASS: zoom 2 text at the window's resolution ($sharp of the text's squares sharp), the layout of zoom 1 ($layout of the pixels), snapshots' sizes"
