#!/usr/bin/env bash
# A headless run (--script, --snapshot) maps none of the window system's
# libraries: SDL and what it brings are in the window module, loaded only
# when a real window is asked for. Without a display the module is loaded
# (and says there is no display); a missing or broken module is said in one
# message, never a crash. Usage: headless_libraries_test.sh TESSEL
set -u
tessel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export TESSEL_PROFILE="$work/profile" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
printf 'int main()\n{\n    return 0;\n}\n' >"$work/hello.c"
printf 'expect-text int main()\n' >"$work/steps.txt"
window_libraries='tessel-sdl\.so|libSDL2|libX11|libxcb|libwayland|libpulse|libdbus|libasound|libdecor'

# The loader's own list of every file it maps, those opened later included.
mapped() { grep -oE 'file=[^ ]+' | sort -u; }

LD_DEBUG=files LD_DEBUG_OUTPUT="$work/script" "$tessel" --script "$work/steps.txt" "$work/hello.c" ||
    fail "the script run failed"
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/snap" "$tessel" --snapshot "$work/shot.png" "$work/hello.c" ||
    fail "the snapshot run failed"
for run in script snap; do
    list=$(cat "$work/$run".* | mapped)
    # The list is the real one: the libraries the headless screen draws with are in it.
    grep -q 'libfreetype' <<<"$list" || fail "$run: the loader's list names no FreeType: $list"
    bad=$(grep -E "$window_libraries" <<<"$list")
    [[ -z "$bad" ]] || fail "$run: a headless run maps window libraries: $bad"
done

# Asked for a window without a display, the program loads the module (whose
# words these are) and SDL with it, and ends with the reason.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$work/window" \
    "$tessel" "$work/hello.c" 2>&1); status=$?
[[ $status -eq 1 ]] || fail "no display: exit status $status: $out"
[[ "$out" == *"cannot open a window: no display"* ]] || fail "no display: $out"
list=$(cat "$work/window".* | mapped)
grep -q 'tessel-sdl\.so' <<<"$list" || fail "the window module was not loaded: $list"
grep -q 'libSDL2' <<<"$list" || fail "SDL was not loaded with the window module: $list"

# A copy of the program without its module, then with a file that is no module.
mkdir "$work/alone"
cp "$tessel" "$work/alone/tessel"
out=$(DISPLAY=:0 "$work/alone/tessel" "$work/hello.c" 2>&1); status=$?
[[ $status -eq 1 ]] || fail "missing module: exit status $status: $out"
[[ "$out" == *"cannot open a window: the window module tessel-sdl.so is missing (looked for $work/alone/tessel-sdl.so"* ]] ||
    fail "missing module: $out"
echo 'not a module' >"$work/alone/tessel-sdl.so"
out=$(DISPLAY=:0 "$work/alone/tessel" "$work/hello.c" 2>&1); status=$?
[[ $status -eq 1 ]] || fail "broken module: exit status $status: $out"
[[ "$out" == *"cannot open a window: the window module $work/alone/tessel-sdl.so cannot be loaded: "* ]] ||
    fail "broken module: $out"
# Headless, the copy needs no module at all.
"$work/alone/tessel" --script "$work/steps.txt" "$work/hello.c" || fail "the copy without its module cannot run a script"
echo "PASS"
