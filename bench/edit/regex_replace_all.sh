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
# with min and max, and the ratio of the medians (regex / plain). Needs GNU time.
bench=regex_replace_all
source "$(dirname "$0")/replace_harness.sh" "$@"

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

printf '%-8s %10s %8s | %-26s | %-26s | %s\n' input bytes matches "plain s median (min-max)" "regex s median (min-max)" "regex / plain"
for row in "line.c foo barbaz f(o)o bar\\1baz" "big.c rx_count rx_total rx_(c)ount rx_total" ; do
  read -r name what with rwhat rwith <<<"$row"
  src=$work/$name
  expected=$work/expected-$name
  sed "s/$what/$with/g" "$src" >"$expected"
  rexpected=$work/rexpected-$name
  sed -E "s/$rwhat/$rwith/g" "$src" >"$rexpected"
  matches=$(grep -o "$what" "$src" | wc -l)
  replace_script "$what" "$with" 0 "$work/plain.txt"
  replace_script "$rwhat" "$rwith" 1 "$work/regex.txt"
  pt=() rt=()
  for ((r = 0; r < runs; ++r)); do
    pt+=("$(run_tessel "$work/plain.txt" "$src" "$work/p-$name" "$expected")")
    rt+=("$(run_tessel "$work/regex.txt" "$src" "$work/r-$name" "$rexpected")")
  done
  read -r pm pmin pmax <<<"$(printf '%s\n' "${pt[@]}" | median)"
  read -r rm rmin rmax <<<"$(printf '%s\n' "${rt[@]}" | median)"
  printf '%-8s %10s %8s | %8s (%s-%s) | %8s (%s-%s) | %.2fx\n' "$name" "$(stat -c %s "$src")" "$matches" \
    "$pm" "$pmin" "$pmax" "$rm" "$rmin" "$rmax" "$(echo "$rm / $pm" | bc -l)"
done
