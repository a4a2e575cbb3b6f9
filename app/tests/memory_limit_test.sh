#!/usr/bin/env bash
# Running out of memory is a message, never a crash (under ulimit -v): a file
# too large to open says so and the program goes on with nothing changed on
# disk; a recovery copy too large to load is left on disk, said so, and the
# start goes on; a paste or Replace All too large says so and is taken
# back. Skipped with a line where a memory limit cannot be tried (a
# sanitizer build reserves more address space than any useful limit).
set -u
tessel=$1
limit=400000  # KiB of address space: the program runs, 200 MB of text does not fit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }
if ! (ulimit -v "$limit" && "$tessel" --version) > /dev/null 2>&1; then
    echo "skipped: the program cannot start under ulimit -v $limit (a sanitizer build?)"
    exit 0
fi
mkdir -p "$work/profile" "$work/docs"
export TESSEL_PROFILE="$work/profile" TESSEL_DOCUMENTS="$work/docs"
small="$work/docs/small.txt"; printf 'x\n' > "$small"
big="$work/docs/big.txt"
python3 -c "
import sys
line = b'y' * 99 + b'\n'
with open(sys.argv[1], 'wb') as f:
    for _ in range(20):
        f.write(line * 100000)
" "$big"
sum=$(md5sum < "$big")
# Device paths as a script writes them (\ doubled).
dev() { local p=${1//\//\\\\}; echo "$p"; }
limited() { (ulimit -v "$limit"; "$tessel" --script "$work/steps" "$@") > "$work/out" 2>&1; }

# 1. Opening a 200 MB file through File > Open.
printf '%s\n' 'key Ctrl+O' "set 1006 $(dev "$big")" 'answer OK' \
    "expect-message There is not enough memory to open $big." 'answer OK' \
    'type still here' 'expect-text still here' > "$work/steps"
limited "$small" || fail "opening a file too large for the memory"
[[ "$(md5sum < "$big")" == "$sum" ]] || fail "the large file changed"
[[ "$(cat "$small")" == x ]] || fail "small.txt changed"

# 2. A recovery copy of 4 million lines, from a program long gone.
python3 - "$work/profile/recovery" "$(dev "$small" | sed 's/\\\\/\\/g')" <<'PY'
import os, struct, sys
folder, path = sys.argv[1], sys.argv[2]
def units(t):
    b = t.encode('utf-16-le')
    return struct.pack('<I', len(b) // 2) + b
os.makedirs(folder, mode=0o700, exist_ok=True)
lines = 4000000
data = b'TESSEL RECOVERY 1\n' + struct.pack('<II', 999999, 0) + units(path) + struct.pack('<I', lines)
with open(os.path.join(folder, '0000000000000001-999999-1.rec'), 'wb') as f:
    f.write(data + units('y' * 12) * lines)
os.chmod(os.path.join(folder, '0000000000000001-999999-1.rec'), 0o600)
PY
copy=$(ls "$work/profile/recovery/"*.rec)
printf '%s\n' 'answer OK' 'expect-text x' > "$work/steps"
limited "$small" || fail "a recovery copy too large to load"
grep -q "message: There is not enough memory to recover the unsaved text of" "$work/out" ||
    fail "the copy too large was not said"
[[ -f "$copy" ]] || fail "the copy too large was removed"
# 3. Paste and Replace All of more text than the memory holds (30 MB, its
# copy on the clipboard): each says so and the program goes on; the text is
# still the text as it was (how exactly is checked by the edit tests).
rm -rf "$work/profile" && mkdir -p "$work/profile"  # without the copy of case 2
python3 -c "
import sys
open(sys.argv[1], 'wb').write((b'y' * 99 + b'\n') * 300000)
" "$big"
sum=$(md5sum < "$big")
printf '%s\n' 'key Ctrl+A' 'key Ctrl+C' 'key Ctrl+End' 'key Ctrl+V' \
    'expect-message There is not enough memory to paste the text.' 'answer OK' \
    'key Ctrl+Home' 'key Ctrl+H' 'set 8605 y' 'set 8609 yQy' 'answer Replace All' \
    'expect-message There is not enough memory to replace all occurrences.' 'answer OK' \
    'answer Close' 'key Ctrl+Home' 'type z' "expect-text z$(printf 'y%.0s' {1..20})" > "$work/steps"
limited "$big" || fail "a paste and a Replace All too large for the memory"
[[ "$(md5sum < "$big")" == "$sum" ]] || fail "the large file changed"
echo "PASS"
