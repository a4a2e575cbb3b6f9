# The Replace All benchmarks' common part, sourced after `bench=NAME`:
#   source "$(dirname "$0")/replace_harness.sh" "$@"     # [BUILD_DIR] [RUNS]
# Goes to the top of the tree, configures BUILD_DIR (default build-rel, Release)
# when missing and builds the program; sets runs (default 5), tessel and work (a
# scratch folder removed on exit). Needs GNU time for the peak memory.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-rel}
runs=${2:-5}
if [[ ! -x $build/app/tessel ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tessel >/dev/null
tessel=$(realpath "$build/app/tessel")
work=$(mktemp -d "/tmp/tessel-$bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median, min and max of the numbers on stdin.
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f %.3f %.3f", m, a[1], a[NR]}'; }
# Wall-clock seconds of one run, its peak resident memory in KB into $work/rss.
seconds() {
  local s e
  s=$(date +%s.%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out" 2>&1 || { echo "$bench: failed: $*" >&2; cat "$work/out" >&2; exit 1; }
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
# replace_script FIND REPLACE REGEX(0/1) FILE: the Replace dialog with match case, Replace All,
# the count's message, close, save. Backslashes are doubled for the script.
replace_script() {
  printf 'key Ctrl+H\nset 8605 %s\nset 8609 %s\nset 8604 1\nset 8613 %s\nanswer Replace All\nanswer OK\nkey Ctrl+S\n' \
    "${1//\\/\\\\}" "${2//\\/\\\\}" "$3" >"$4"
}
# Runs `tessel --script SCRIPT` on a fresh copy of SRC named COPY and checks it against EXPECTED;
# prints the seconds.
run_tessel() {
  local script=$1 src=$2 copy=$3 expected=$4
  cp "$src" "$copy"
  seconds "$tessel" --profile "$work/profile" --script "$script" "$copy"
  cmp -s "$copy" "$expected" || { echo "$bench: $(basename "$copy") differs from sed's" >&2; exit 1; }
}
