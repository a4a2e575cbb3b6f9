#!/usr/bin/env bash
# While a message box is up, the windows beneath it take no click, key or menu
# choice: the project window under "could not be saved." cannot be cancelled,
# and the frame's menu cannot open another project (whose replacing freed the
# project the project window still showed).
set -u
tessel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export TESSEL_PROFILE="$work/profile" TESSEL_DOCUMENTS="$work"
# A project whose file is a folder: every save of it fails, at once and always.
mkdir -p "$work/profile" "$work/demo.csp"
printf 'int a;\n' > "$work/a.cpp"
device=$(printf '%s' "$work/a.cpp" | sed 's|/|\\\\|g')
box="expect-message The project file $work/demo.csp could not be saved."
add="expect-caption demo.csp
answer Add
type $device
key Enter
$box"
# The project window's Cancel, under the box (screen 480 x 640, the buttons along the bottom).
cancel_beneath="press 178 625
release 178 625"

printf '%s\n' "$add" "$cancel_beneath" "$box" "answer OK" "expect-caption demo.csp" \
    "answer Cancel" > "$work/click.txt"
out=$("$tessel" --script "$work/click.txt" "$work/demo.csp" 2>&1) ||
    fail "a click under the box reached the project window: $out"

printf '%s\n' "$add" "key Ctrl+O" "$box" "$cancel_beneath" "menu File>New Project" \
    > "$work/menu.txt"
out=$("$tessel" --script "$work/menu.txt" "$work/demo.csp" 2>&1)
[[ "$out" == *"the menu bar cannot be used while a dialog is up"* ]] ||
    fail "the frame's menu was used under the box: $out"
echo "PASS"
