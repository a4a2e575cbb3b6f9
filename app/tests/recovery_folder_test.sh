#!/usr/bin/env bash
# The recovery folder and the profile, through the program:
#   - a recovery folder that cannot be written is said once, in the window;
#   - a profile folder other users can write is refused for recovery with one
#     line, a copy planted there by another user is never offered, and their
#     settings file is not read; the program still runs.
# Cases that need root (another user, a small file system) skip with a line.
set -u
tessel=$1
work=$(mktemp -d)
mnt=""
cleanup() {
    [[ -n "$mnt" ]] && umount "$mnt" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${KEEP:-}" ]] && trap - EXIT
fail() { echo "FAIL: $*"; [[ -f "$work/out" ]] && cat "$work/out"; exit 1; }
skip() { echo "skipped: $*"; }
export TESSEL_DOCUMENTS="$work/docs"
mkdir -p "$work/docs"
file="$work/docs/a.txt"
# The message for a profile folder.
unwritable() {
    echo "expect-message The recovery folder $1/recovery cannot be written (it is read-only or full), so no copy of the unsaved text is kept. Save your work."
}

run() {  # run PROFILE STEPS: the program on a.txt; its output in $work/out
    printf 'x\n' > "$file"
    printf '%b\n' "$2" > "$work/steps"
    TESSEL_PROFILE="$1" "$tessel" --script "$work/steps" "$file" > "$work/out" 2>&1
}

# 1. The recovery folder cannot be made (a file holds its name): said once.
mkdir -p "$work/p1"; : > "$work/p1/recovery"
run "$work/p1" "type a\nwait 2500\n$(unwritable "$work/p1")\nanswer OK\ntype b\nwait 5000\ntype c\nwait 5000" ||
    fail "an unwritable recovery folder was not said once"
[[ $(grep -c "message: The recovery folder" "$work/out") -eq 1 ]] || fail "said more than once"

# 2. A full file system under the recovery folder.
if [[ $EUID -ne 0 ]]; then
    skip "a full file system needs root to mount"
else
    mnt="$work/p2"; mkdir -p "$mnt"
    if mount -t tmpfs -o size=64k,mode=0700 tmpfs "$mnt" 2>/dev/null; then
        mkdir -p "$mnt/recovery"
        dd if=/dev/zero of="$mnt/fill" bs=4k count=64 2>/dev/null
        # Driven through a pipe in real time: the copy is written by a thread
        # of its own, and its failure is said at the next idle tick after it.
        printf 'x\n' > "$file"
        rm -f "$work/in"; mkfifo "$work/in"
        TESSEL_PROFILE="$mnt" "$tessel" --script - "$file" < "$work/in" > "$work/out" 2>&1 &
        tpid=$!
        exec 3> "$work/in"
        printf 'type %s\n' "$(printf 'y%.0s' $(seq 1 4000))" >&3
        said=""
        for _ in $(seq 1 600); do  # up to a minute: sanitizer builds on a busy machine are slow
            printf 'wait 2500\n' >&3
            sleep 0.1
            grep -q "message: The recovery folder" "$work/out" && said=yes && break
        done
        printf 'answer OK\n' >&3
        exec 3>&-
        wait "$tpid"
        [[ -n "$said" ]] || fail "a full recovery folder was not said"
        umount "$mnt"
    else
        skip "tmpfs cannot be mounted here"
    fi
    mnt=""
fi

# 3. A profile folder other users can write, and what another user left there.
shared="$work/shared"
mkdir -p "$shared/recovery"; chmod 1777 "$shared" "$shared/recovery"
# A copy as this program would write it, naming a.txt, from a program long gone.
printf 'type planted\nwait 2500\n' > "$work/steps"
mkdir -p "$work/maker"
TESSEL_PROFILE="$work/maker" timeout -s KILL 20 bash -c \
    'set -m; "$0" --script - "$1" < <(cat "$2"; sleep 30) > /dev/null 2>&1 & pid=$!; sleep 2; kill -9 $pid; wait $pid' \
    "$tessel" "$file" "$work/steps"
planted=$(ls "$work/maker/recovery/"*.rec 2>/dev/null | head -n 1)
[[ -n "$planted" ]] || fail "could not make a copy to plant"
cp "$planted" "$shared/recovery/"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Brannock Tessel\\tessel\\Options]\n"CodePage"="1252"\n' \
    > "$shared/registry.reg"
if [[ $EUID -eq 0 ]]; then
    chown -R 65534:65534 "$shared/recovery/"*.rec "$shared/registry.reg"
    theirs=yes
else
    skip "another user's planted copy needs root to give it away; the shared folder alone is tried"
    theirs=""
fi
run "$shared" "expect-text x\ntype z\nwait 2500\nkey Ctrl+S" || fail "the program did not run in a shared profile"
grep -q "Do you want to recover" "$work/out" && fail "a copy in a shared profile was offered"
[[ $(grep -c "can be written by other users" "$work/out") -eq 1 ]] || fail "the refusal was not one line"
[[ "$(cat "$file")" == "zx" ]] || fail "the save: $(cat "$file")"
[[ $(ls "$shared/recovery" | wc -l) -eq 1 ]] || fail "a copy was written in the shared folder: $(ls "$shared/recovery")"
if [[ -n "$theirs" ]]; then
    grep -q "settings file .* belongs to another user" "$work/out" || fail "their settings were read"
fi
# Once the folder is the user's alone, the copy is offered again.
chmod 700 "$shared" "$shared/recovery"
[[ -n "$theirs" ]] && chown -R "$EUID" "$shared"
run "$shared" "answer No" && grep -q "message: Tessel was closed without saving" "$work/out" ||
    fail "a copy in a private profile was not offered"
echo "PASS"
