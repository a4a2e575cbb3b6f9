#!/usr/bin/env bash
# Replace All with a regular expression beside the plain Replace All of the
# same matches, both through `tessel --script` (the Replace dialog, then a
# save), on a 1 MB line with 100,000 matches and a 100 MB file with 100,000.
# Every output is checked byte for byte against sed's.
#
#   bash bench/edit/regex_replace_all.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build-rel (configured with -DCMAKE_BUILD_TYPE=Release
# when missing); RUNS (default 5) runs of each row, A B A B, the median printed
# with min and max, and the ratio of the medians (regex / plain).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-rel}
runs=${2:-5}
if [[ ! -x $build/app/tessel ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tessel >/dev/null
tessel=$(realpath "$build/app/tessel")
work=$(mktemp -d /tmp/tessel-regex-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
out = sys.argv[1]
def write(name, text):
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write(text)
# 100,000 matches on one 1 MB line without a line break.
write("line.c", "".join(f"foo={i % 10000:04d}; " for i in range(100000)))
# 100 MB of C, one line in 16 holding rx_count: 100,000 matches.
lines = []
size = n = matches = 0
while size < 100_000_000:
    if n % 16 == 0 and matches < 100_000:
        l = f"    total_{n % 977} += rx_count * {n % 13};  /* counted */\n"
        matches += 1
    else:
        l = f"    buffer_{n % 499}[index_{n % 97}] = state_{n % 31} + value; /* keeps step */\n"
    lines.append(l)
    size += len(l)
    n += 1
write("big.c", "".join(lines))
PY

median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f %.3f %.3f", m, a[1], a[NR]}'; }
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" >"$work/out" 2>&1 || { echo "regex_replace_all: failed: $*" >&2; cat "$work/out" >&2; exit 1; }
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
# The Replace dialog: find, replace, match case, regular expression (0/1),
# Replace All, the count's message, close, save.
# Backslashes are doubled for the script.
script() {
  printf 'key Ctrl+H\nset 8605 %s\nset 8609 %s\nset 8604 1\nset 8613 %s\nanswer Replace All\nanswer OK\nkey Ctrl+S\n' \
    "${1//\\/\\\\}" "${2//\\/\\\\}" "$3" >"$4"
}

printf '%-8s %10s %8s | %-26s | %-26s | %s\n' input bytes matches "plain s median (min-max)" "regex s median (min-max)" "regex / plain"
for row in "line.c foo barbaz f(o)o bar\\1baz" "big.c rx_count rx_total rx_(c)ount rx_total" ; do
  read -r name what with rwhat rwith <<<"$row"
  src=$work/$name
  expected=$work/expected-$name
  sed "s/$what/$with/g" "$src" >"$expected"
  rexpected=$work/rexpected-$name
  sed -E "s/$rwhat/$rwith/g" "$src" >"$rexpected"
  matches=$(grep -o "$what" "$src" | wc -l)
  script "$what" "$with" 0 "$work/plain.txt"
  script "$rwhat" "$rwith" 1 "$work/regex.txt"
  pt=() rt=()
  for ((r = 0; r < runs; ++r)); do
    cp "$src" "$work/p-$name"
    pt+=("$(seconds "$tessel" --profile "$work/profile" --script "$work/plain.txt" "$work/p-$name")")
    cmp -s "$work/p-$name" "$expected" || { echo "regex_replace_all: plain $name differs from sed's"; exit 1; }
    cp "$src" "$work/r-$name"
    rt+=("$(seconds "$tessel" --profile "$work/profile" --script "$work/regex.txt" "$work/r-$name")")
    cmp -s "$work/r-$name" "$rexpected" || { echo "regex_replace_all: regex $name differs from sed's"; exit 1; }
  done
  read -r pm pmin pmax <<<"$(printf '%s\n' "${pt[@]}" | median)"
  read -r rm rmin rmax <<<"$(printf '%s\n' "${rt[@]}" | median)"
  printf '%-8s %10s %8s | %8s (%s-%s) | %8s (%s-%s) | %.2fx\n' "$name" "$(stat -c %s "$src")" "$matches" \
    "$pm" "$pmin" "$pmax" "$rm" "$rmin" "$rmax" "$(echo "$rm / $pm" | bc -l)"
done
