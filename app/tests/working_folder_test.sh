#!/usr/bin/env bash
# A relative command-line path with no working folder to resolve it against
# (deleted, or deeper than a path may be) is refused with a message naming it;
# nothing is read or written anywhere else (once it was taken from the root).
set -u
tessel=$1
work=$(mktemp -d)
name="tessel-relative-$$.txt"
cleanup() { cd /; rm -rf "$work"; rm -f "/$name"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
export TESSEL_PROFILE="$work/profile" TESSEL_DOCUMENTS="$work/docs"
mkdir -p "$work/profile" "$work/docs"
# Had the path been taken from the root, the edit would have been saved there.
printf 'type hello\nkey Ctrl+S\n' > "$work/steps.txt"
why="The folder Tessel was started in has been deleted or has too long a path"

run_in_lost_folder() {  # $1: what the folder is
    local out status
    out=$("$tessel" --script "$work/steps.txt" "$name" 2>&1); status=$?
    [[ $status -ne 0 ]] || fail "$1: exit status 0 for a path that names no file"
    [[ "$out" == *"message: $name\\n$why"* ]] || fail "$1: no message naming it: $out"
    [[ -e "/$name" ]] && fail "$1: /$name was written"
    return 0
}

# A deleted working folder.
mkdir "$work/gone"
( cd "$work/gone" && rmdir "$work/gone" && run_in_lost_folder "deleted folder" ) || exit 1

# A working folder deeper than the system's path limit, reached step by step.
(
    cd "$work" || exit 1
    long=$(printf 'd%.0s' $(seq 1 200))
    for _ in $(seq 1 25); do mkdir "$long" && cd "$long" || fail "cannot make the deep folder"; done
    run_in_lost_folder "folder deeper than PATH_MAX"
    # The file in the deep folder itself is never touched either.
    [[ -e "$name" ]] && fail "a file was written in the deep folder"
    exit 0
) || exit 1

# A relative path from a working folder that exists still opens there.
( cd "$work/docs" && printf 'x\n' > rel.txt &&
  printf 'expect-text x\ntype y\nkey Ctrl+S\n' > "$work/ok.txt" &&
  "$tessel" --script "$work/ok.txt" rel.txt >/dev/null 2>&1 &&
  [[ "$(cat rel.txt)" == "yx" ]] ) || fail "a relative path in an existing folder: $(cat "$work/docs/rel.txt")"
echo "PASS"
