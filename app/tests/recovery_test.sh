#!/usr/bin/env bash
# Unsaved text survives the end of a running program: the headless editor is
# driven step by step through a pipe (--script -), killed for real in the
# middle of an edit, and started again in the same profile.
#   kill -9:          the copy taken when it was last idle is offered; Yes
#                     brings the text back as unsaved changes, No deletes it.
#   SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, a real-time
#   signal:           the newest text is written at once and the program ends.
#   SIGPIPE:          ignored; the program goes on.
set -u
tessel=$1
work=$(mktemp -d)
tpid=""
opid=""
cleanup() {
    exec 3>&- 2>/dev/null
    [[ -n "$tpid" ]] && kill -9 "$tpid" 2>/dev/null
    [[ -n "$opid" ]] && kill -9 "$opid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do echo "--- $log:"; cat "$log"; done
    exit 1
}
# Waits (up to 30 s) until the command given succeeds.
wait_for() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
copies() { ls "$work/profile/recovery/"*.rec 2>/dev/null; }
has_copy() { [[ -n "$(copies)" ]]; }

mkdir -p "$work/profile" "$work/docs" "$work/src"
export TESSEL_PROFILE="$work/profile" TESSEL_DOCUMENTS="$work/docs"
file="$work/src/a.cpp"
printf 'int a;\n' > "$file"
ask="expect-message Tessel was closed without saving $file. Do you want to recover the unsaved text?"

# Starts the program on a.cpp, its steps coming from the pipe on fd 3.
start() {
    rm -f "$work/in"; mkfifo "$work/in"
    # With job control on, so that the shell does not start it with SIGINT
    # and SIGQUIT ignored, as it does background commands of a script.
    set -m
    "$tessel" --script - "$file" < "$work/in" > "$work/$1.log" 2>&1 &
    tpid=$!
    set +m
    exec 3> "$work/in"
}
# Sends steps and waits until the program has run them (it writes a picture last).
# steps_on FD STEPS sends them to the program reading the pipe on that fd.
steps_on() {
    local shot="$work/shot$RANDOM.png"
    printf '%b\nsnapshot %s\n' "$2" "$shot" >&"$1"
    wait_for test -s "$shot" || fail "the program did not run: $2"
}
steps() { steps_on 3 "$1"; }
# Ends the program with a signal; $2 is the exit status it must give.
end_with() {
    kill -"$1" "$tpid"
    wait "$tpid" 2>/dev/null; local status=$?
    tpid=""
    exec 3>&-
    [[ $status -eq $2 ]] || fail "kill -$1: exit status $status, not $2"
}
again() {  # the next start, with a script file
    printf '%b\n' "$1" > "$work/again.txt"
    "$tessel" --script "$work/again.txt" "$file" > "$work/again.log" 2>&1 ||
        fail "the next start: $(cat "$work/again.log")"
}

# 1. kill -9 in the middle of an edit; Yes recovers.
start kill1
steps 'key Ctrl+End\ntype int b;\nwait 2500'
wait_for has_copy || fail "no recovery copy was written while idle"
steps 'type  // typed after the copy'
end_with 9 137
[[ "$(cat "$file")" == "int a;" ]] || fail "the file itself changed: $(cat "$file")"
[[ $(copies | wc -l) -eq 1 ]] || fail "not one copy: $(copies)"
[[ "$(stat -c %a "$(copies)")" == 600 ]] || fail "copy mode $(stat -c %a "$(copies)")"
again "$ask\nanswer Yes\nexpect-text int b;\nkey Ctrl+N\nexpect-message Save changes to a.cpp?\nanswer Yes"
[[ "$(cat "$file")" == $'int a;\nint b;' ]] || fail "recovered text not saved: $(cat "$file")"
has_copy && fail "the copy stayed after the save: $(copies)"

# 2. kill -9 again; No deletes the copy and the file stays.
start kill2
steps 'key Ctrl+Home\ntype lost \nwait 2500'
wait_for has_copy || fail "no recovery copy was written while idle"
end_with 9 137
again "$ask\nanswer No\nexpect-text int a;"
has_copy && fail "No kept the copy: $(copies)"
[[ "$(cat "$file")" == $'int a;\nint b;' ]] || fail "No changed the file: $(cat "$file")"
again "expect-text int a;"  # and it is not asked again

# 3. Every signal that ends the program writes the newest text at once,
#    typed after the last idle copy.
for signal in TERM HUP INT QUIT USR1 USR2 ALRM RTMIN+3; do
    start "$signal"
    steps 'key Ctrl+Home\ntype x\nwait 2500'
    wait_for has_copy || fail "$signal: no recovery copy was written while idle"
    steps 'type y'
    number=$(kill -l "$signal")
    end_with "$signal" $((128 + number))
    again "$ask\nanswer Yes\nexpect-text xyint a;\nkey Ctrl+S"
    [[ "$(head -n 1 "$file")" == "xyint a;" ]] || fail "$signal: $(cat "$file")"
    printf 'int a;\nint b;' > "$file"
done
# SIGPIPE ends nothing: the program goes on and its text is still there.
start pipe
steps 'key Ctrl+Home\ntype p'
kill -PIPE "$tpid"
steps 'type q\nexpect-text pqint a;'
end_with TERM 143
again "$ask\nanswer No"
# 4. Two programs with the same file open in one profile: the one that saves
#    leaves the other's copy alone, so a kill of the other loses nothing.
rm -f "$work/in2"; mkfifo "$work/in2"
"$tessel" --script - "$file" < "$work/in2" > "$work/other.log" 2>&1 &
opid=$!
exec 4> "$work/in2"
start first
steps_on 4 'key Ctrl+Home\ntype other \nwait 2500'
wait_for has_copy || fail "the other program wrote no copy"
steps 'key Ctrl+Home\ntype first \nwait 2500\nkey Ctrl+S'
[[ "$(head -n 1 "$file")" == "first int a;" ]] || fail "the first program's save: $(cat "$file")"
[[ $(copies | wc -l) -eq 1 ]] || fail "the other program's copy went with the save: $(copies)"
kill -9 "$opid"; wait "$opid" 2>/dev/null; opid=""; exec 4>&-
end_with TERM 143
again "$ask\nanswer Yes\nexpect-text other int a;\nkey Ctrl+S"
[[ "$(head -n 1 "$file")" == "other int a;" ]] || fail "the other program's text: $(cat "$file")"
# 5. Ended by a signal with nothing unsaved (undone to the file's text before
#    the next idle tick): no copy is left to ask about at the next start.
start undone
steps 'type x\nwait 2500'
wait_for has_copy || fail "undone: no recovery copy was written while idle"
steps 'key Ctrl+Z'
end_with TERM 143
has_copy && fail "a copy stayed with nothing unsaved: $(copies)"
again "expect-text other int a;"
echo "PASS"
