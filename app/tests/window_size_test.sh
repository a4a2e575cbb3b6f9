#!/usr/bin/env bash
# The first window's size in a real window on a virtual X display of
# 1920x1080: without --size it opens two thirds of the screen's height in the
# device's proportions (540x720), a size the user gives it is the next start's
# (and stays in the settings), --size is taken as given and a remembered size
# that no longer fits the screen gives way to one that does. Exits 77
# (skipped) only when the virtual display cannot start.
set -u
tessel=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../platform/backend/sdl/tests/xvfb_display.sh"
source "$here/window_pictures.sh"
begin_window_test xdotool
start_xvfb "$work" 1920x1080x24
printf 'int main() { return 0; }\n' >"$work/doc.cpp"
mkdir -p "$work/profile"

start() { start_tessel "doc.cpp - Tessel" --profile "$work/profile" "$@" "$work/doc.cpp"; }

start
[[ "$geometry" == 540x720 ]] || fail "the first window is $geometry, not 540x720 (two thirds of 1080, 3:4)"
quit_tessel
# Never resized, nothing is kept: the next start again takes the screen's measure.
grep -qi '"Width"' "$work/profile/registry.reg" 2>/dev/null &&
    fail "a window nobody resized left a size in the settings"

start
xdotool windowsize "$wid" 700 500
resized() { [[ "$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')" == 700x500 ]]; }
wait_for resized || fail "the window did not take 700x500"
sleep 0.3
quit_tessel
grep -qi '"Width"=dword:000002bc' "$work/profile/registry.reg" ||
    fail "the size the user gave is not in the settings: $(cat "$work/profile/registry.reg")"

start
[[ "$geometry" == 700x500 ]] || fail "after the user made it 700x500 the next window is $geometry"
quit_tessel

start --size 480x640
[[ "$geometry" == 480x640 ]] || fail "with --size 480x640 the window is $geometry"
quit_tessel

# A size kept from a larger screen does not fit this one: the screen's measure again.
sed -i 's/"Height"=dword:[0-9a-f]*/"Height"=dword:00000bb8/' "$work/profile/registry.reg"
start
[[ "$geometry" == 540x720 ]] || fail "a kept size taller than the screen gave $geometry, not 540x720"
quit_tessel
echo "PASS: the first window takes the screen's measure, and the size the user gives it is kept"
