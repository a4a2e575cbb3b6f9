#!/usr/bin/env bash
# Two copies on one profile, each with a file of its own and unsaved text,
# each switching an option (line numbers in one, auto-indent in the other),
# then both ended by kill -9 at once: the settings file is whole and holds
# both switches, each copy left a recovery copy of its own document, and
# each file started again is offered its own text only, which Yes brings
# back; once both are saved no copy is left.
set -u
tessel=$1
work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 4>&- 2>/dev/null
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do echo "--- $log:"; cat "$log"; done
    exit 1
}
wait_for() {  # up to 30 s
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
reg="$work/profile/registry.reg"
copies() { ls "$work/profile/recovery/"*.rec 2>/dev/null; }
copy_count_is() { [[ $(copies | wc -l) -eq $1 ]]; }
# steps_on FD STEPS: sends steps to the copy reading the pipe on that fd and
# waits until it has run them (it writes a picture last).
steps_on() {
    local shot="$work/shot$RANDOM.png"
    printf '%b\nsnapshot %s\n' "$2" "$shot" >&"$1"
    wait_for test -s "$shot" || fail "the copy did not run: $2"
}

mkdir -p "$work/src" "$work/docs"
export TESSEL_DOCUMENTS="$work/docs"
printf 'alpha\n' >"$work/src/a.cpp"
printf 'beta\n' >"$work/src/b.cpp"
mkfifo "$work/fa" "$work/fb"
"$tessel" --profile "$work/profile" --script - "$work/src/a.cpp" <"$work/fa" >"$work/a.log" 2>&1 &
a=$!
"$tessel" --profile "$work/profile" --script - "$work/src/b.cpp" <"$work/fb" >"$work/b.log" 2>&1 &
b=$!
pids=("$a" "$b")
exec 3>"$work/fa" 4>"$work/fb"
# Each switches an option (written at once) and types; idle, each writes its copy.
steps_on 3 'menu File>Options...\nkey Alt+L\nanswer OK\nkey Ctrl+End\ntype one'
steps_on 4 'menu File>Options...\nkey Alt+A\nanswer OK\nkey Ctrl+End\ntype two'
steps_on 3 'wait 2500'
steps_on 4 'wait 2500'
wait_for copy_count_is 2 || fail "not one recovery copy for each copy: $(copies)"
kill -9 "$a" "$b"
wait "$a" "$b" 2>/dev/null
pids=()
exec 3>&- 4>&-

[[ "$(cat "$work/src/a.cpp")" == "alpha" && "$(cat "$work/src/b.cpp")" == "beta" ]] ||
    fail "a file itself changed"
ls "$work/profile" | grep -q damaged && fail "the settings file was set aside as damaged"
ls "$work/profile" | grep -q '\.tmp-' && fail "a temporary settings file was left: $(ls "$work/profile")"
grep -q '"LineNumbers"=dword:00000001' "$reg" || fail "the first copy's switch is missing: $(cat "$reg")"
grep -q '"AutoIndent"=dword:00000001' "$reg" || fail "the second copy's switch is missing: $(cat "$reg")"

# Each file started again: its own text is offered, and only it.
again() {  # name, file, steps
    printf '%b\n' "$3" >"$work/$1.txt"
    "$tessel" --profile "$work/profile" --script "$work/$1.txt" "$work/src/$2" >"$work/$1.log" 2>&1 ||
        fail "$2 started again: $(cat "$work/$1.log")"
}
ask="expect-message Tessel was closed without saving $work/src"
again again-a a.cpp "$ask/a.cpp. Do you want to recover the unsaved text?\nanswer Yes\nexpect-text one\nkey Ctrl+S"
[[ "$(cat "$work/src/a.cpp")" == $'alpha\none' ]] || fail "a.cpp after its recovery: $(cat "$work/src/a.cpp")"
copy_count_is 1 || fail "the second copy's recovery copy went with the first's: $(copies)"
again again-b b.cpp "$ask/b.cpp. Do you want to recover the unsaved text?\nanswer Yes\nexpect-text two\nkey Ctrl+S"
[[ "$(cat "$work/src/b.cpp")" == $'beta\ntwo' ]] || fail "b.cpp after its recovery: $(cat "$work/src/b.cpp")"
copy_count_is 0 || fail "copies stayed after both saves: $(copies)"
# Both switches are still in force for the next start.
grep -q '"LineNumbers"=dword:00000001' "$reg" && grep -q '"AutoIndent"=dword:00000001' "$reg" ||
    fail "a switch went at the next starts: $(cat "$reg")"
echo "PASS: two copies killed at once keep both settings and recover each its own document"
