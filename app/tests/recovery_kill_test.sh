#!/usr/bin/env bash
# kill -9 while a big file is edited all through, then recover it: the text
# recovered and saved must be, byte for byte, the text as it stood after one
# of the edits made since the last copy known to be written (none lost from
# before it, none made up).
#
#   bash app/tests/recovery_kill_test.sh TESSEL [MB] [ROUNDS]     (defaults 100 and 5;
#   the test suite runs it on 8 MB, three rounds)
#
# Each round starts the program on a fresh copy of the file and drives it
# through a pipe (--script -): edits spread through the whole text (a line
# joined to the one above, a word typed, two characters deleted), a pause
# until the copy is on the disk, more edits with idle ticks between them, and
# a kill -9 at a random moment among them. The next start answers Yes to
# the question and saves; the saved file is compared with the expected texts,
# which a small model of the same edits makes. It skips with a line where
# the machine lacks the memory or disk for the size asked.
set -u
tessel=$1
megabytes=${2:-100}
rounds=${3:-5}
work=$(mktemp -d)
tpid=""
cleanup() {
    exec 3>&- 2>/dev/null
    [[ -n "$tpid" ]] && kill -9 "$tpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do [[ -f "$log" ]] && { echo "--- $log:"; tail -n 20 "$log"; }; done
    exit 1
}
available_mb() { awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo; }
disk_mb() { df -Pm "$work" | awk 'NR == 2 { print $4 }'; }
# Recovering holds the copy, the text read back and the document at once.
if (( $(available_mb) < 12 * megabytes + 500 )); then
    echo "skipped: recovering ${megabytes} MB needs about $((12 * megabytes + 500)) MB of free memory; $(available_mb) MB are free"
    exit 0
fi
if (( $(disk_mb) < 6 * megabytes + 100 )); then
    echo "skipped: ${megabytes} MB rounds need about $((6 * megabytes + 100)) MB of disk; $(disk_mb) MB are free"
    exit 0
fi

mkdir -p "$work/profile" "$work/docs"
export TESSEL_PROFILE="$work/profile" TESSEL_DOCUMENTS="$work/docs"
original="$work/original.c"
file="$work/docs/big.c"
python3 - "$original" "$megabytes" <<'PY'
import sys
lines = [b"static int count_lines(const char* text, int width)", b"{",
         b"\tint total = width + 12;  // the rows of the text", b"    return total;", b"}",
         b"/* between the functions */"]
target = int(sys.argv[2]) * 1000 * 1000
out, size, i = [], 0, 0
while size < target:
    line = lines[i % len(lines)] + b" // %d" % i
    out.append(line)
    size += len(line) + 1
    i += 1
open(sys.argv[1], "wb").write(b"\n".join(out) + b"\n")
PY
line_count=$(wc -l < "$original")

wait_for() {  # up to 60 s
    for _ in $(seq 1 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
start() {
    rm -f "$work/in"; mkfifo "$work/in"
    "$tessel" --script - "$file" < "$work/in" > "$work/$1.log" 2>&1 &
    tpid=$!
    exec 3> "$work/in"
}
steps() {  # sends steps and waits until the program has run them
    local shot="$work/shot$RANDOM$RANDOM.png"
    printf '%b\nsnapshot %s\n' "$1" "$shot" >&3
    wait_for test -s "$shot" || fail "the program did not run: $1"
    rm -f "$shot"
}
journal() { ls "$work/profile/recovery/"*.rec 2>/dev/null | head -n 1; }
# The copy is on the disk once the journal has stopped growing for a while.
settled() {
    local j; j=$(journal)
    [[ -n "$j" ]] || return 1
    local before; before=$(stat -c %s "$j")
    sleep 0.7
    [[ -n "$(journal)" && "$(stat -c %s "$(journal)")" == "$before" ]]
}

for round in $(seq 1 "$rounds"); do
    cp "$original" "$file"
    rm -rf "$work/profile/recovery"
    # The edits of this round: line numbers spread through the text.
    python3 - "$line_count" "$round" > "$work/edits" <<'PY'
import random, sys
count, round_ = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(round_)
for k in range(24):
    print(rng.randrange(2, count - 30), "r%dk%d" % (round_, k))
PY
    start "round$round"
    n=0
    safe=0  # the edits known to be in a copy on the disk
    while read -r line word; do
        n=$((n + 1))
        steps "key Ctrl+G\nset 1006 $line\nanswer OK\nkey BackSpace\ntype $word\nkey Delete\nkey Delete"
        if (( n == 8 )); then
            steps "wait 2500"
            wait_for settled || fail "round $round: no copy was written"
            safe=$n
        elif (( n > 8 && n % 3 == 0 && n < 24 )); then
            steps "wait 2500"  # a tick: a record goes to the worker while typing goes on
        fi
    done < "$work/edits"
    # A last tick, and the kill a moment later: while its record is written, or after.
    printf 'wait 2500\n' >&3
    sleep "0.0$((RANDOM % 40))"
    kill -9 "$tpid"; wait "$tpid" 2>/dev/null; tpid=""; exec 3>&-
    cmp -s "$original" "$file" || fail "round $round: the file itself changed"
    printf 'expect-message Tessel was closed without saving %s. Do you want to recover the unsaved text?\nanswer Yes\nkey Ctrl+S\n' \
        "$file" > "$work/again.txt"
    "$tessel" --script "$work/again.txt" "$file" > "$work/again$round.log" 2>&1 ||
        fail "round $round: the next start: $(tail -n 5 "$work/again$round.log")"
    # Which state the saved text is: the model applies the edits in turn.
    python3 - "$original" "$file" "$work/edits" "$safe" "$round" <<'PY' || fail "round $round: the recovered text is not one the edits made"
import sys
original, saved, edits, safe, round_ = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
lines = open(original, "rb").read().split(b"\n")
got = open(saved, "rb").read()
states = [b"\n".join(lines)]
for entry in open(edits).read().split("\n"):
    if not entry:
        continue
    number, word = entry.split()
    i = int(number) - 1
    caret = len(lines[i - 1])
    lines[i - 1] += lines[i]          # Backspace at the start of the line
    del lines[i]
    text = lines[i - 1]
    lines[i - 1] = text[:caret] + word.encode() + text[caret + 2:]  # typed, two deleted
    states.append(b"\n".join(lines))
matches = [k for k, s in enumerate(states) if s == got]
if not matches:
    print("no state matches the %d bytes saved" % len(got))
    sys.exit(1)
if max(matches) < safe:
    print("recovered the text after %d edits; %d were in a copy already" % (max(matches), safe))
    sys.exit(1)
print("round %s: recovered the text after %d of %d edits (%d were in a copy before the kill)"
      % (round_, max(matches), len(states) - 1, safe))
PY
done
echo "PASS: $rounds rounds on ${megabytes} MB"
