#!/usr/bin/env bash
# Replace All + save, measured from outside through `tessel --script`, beside
# vim's :%s + :w on the same inputs in the same run. Every output is checked
# byte for byte against sed's.
#
#   bash bench/edit/replace_all.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build-rel (configured with -DCMAKE_BUILD_TYPE=Release
# when missing); RUNS (default 5) runs of each row, the median printed with
# min and max, and each program's peak resident memory (largest of the runs).
# Needs python3 (to write the inputs), GNU time and vim (apt-get install vim).
bench=replace_all
source "$(dirname "$0")/replace_harness.sh" "$@"
command -v vim >/dev/null || { echo "replace_all: vim is not installed"; exit 1; }

# Inputs: name, search text, replacement.
python3 - "$work" <<'PY'
import random, sys
out = sys.argv[1]
def write(name, text):
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write(text)
# 200,000 matches in about 2.5 MB, two on each line.
write("foo.c", "".join(f"    y{i % 97} = foo + foo; // ab\n" for i in range(100000)))
# 100,000 matches on one 1 MB line without a line break.
write("line.c", "".join(f"foo={i % 10000:04d}; " for i in range(100000)))
# C of 1, 10 and 100 MB with the identifier rx_count here and there.
random.seed(12)
words = ["buffer", "length", "index", "state", "result", "value", "count", "next", "node"]
# About 4,500 matches a megabyte: every other function counts with rx_count.
def function(n):
    a, b = random.choice(words), random.choice(words)
    k = "rx_count" if n % 2 == 0 else f"{a}_seen"
    body = [f"/* {a} {b}: keeps the {a} of every {b} in step. */",
            f"static int {a}_{b}_{n}(struct {b} *{b}, int {a})", "{",
            f"    int {k} = 0;",
            f"    for (int i = 0; i < {a}; ++i) {{",
            f"        if ({b}->{a}[i] != {n % 251})",
            f"            ++{k};",
            f"        {b}->total += {b}->{a}[i] * {n % 13};",
            "    }",
            f"    return {k} + {b}->total;", "}", ""]
    return "\n".join(body) + "\n"
for mb in (1, 10, 100):
    parts, size, n = [], 0, 0
    while size < mb * 1000000:
        f = function(n)
        parts.append(f)
        size += len(f)
        n += 1
    write(f"gen{mb}.c", "".join(parts))
PY

printf '%-10s %9s %8s | %-24s | %-24s | %-6s | %s\n' input bytes matches "tessel s median (min-max)" "vim s median (min-max)" ratio "peak MB tessel / vim"
for row in "foo.c foo barbaz" "line.c foo barbaz" "gen1.c rx_count rx_total" "gen10.c rx_count rx_total" "gen100.c rx_count rx_total"; do
  read -r name what with <<<"$row"
  src=$work/$name
  expected=$work/expected-$name
  sed "s/$what/$with/g" "$src" >"$expected"
  matches=$(grep -o "$what" "$src" | wc -l)
  script=$work/replace.txt
  # Match case, as sed and vim compare.
  replace_script "$what" "$with" 0 "$script"
  tt=() vt=() trss=0 vrss=0
  for ((r = 0; r < runs; ++r)); do
    tt+=("$(run_tessel "$script" "$src" "$work/t-$name" "$expected")")
    trss=$(( $(cat "$work/rss") > trss ? $(cat "$work/rss") : trss ))
    cp "$src" "$work/v-$name"
    vt+=("$(seconds vim -u NONE -i NONE -N -n -es -c "set nofixeol" -c "%s/$what/$with/g" -c wq "$work/v-$name")")
    vrss=$(( $(cat "$work/rss") > vrss ? $(cat "$work/rss") : vrss ))
    cmp -s "$work/v-$name" "$expected" || { echo "replace_all: vim's $name differs from sed's"; exit 1; }
  done
  read -r tm tmin tmax <<<"$(printf '%s\n' "${tt[@]}" | median)"
  read -r vm vmin vmax <<<"$(printf '%s\n' "${vt[@]}" | median)"
  printf '%-10s %9s %8s | %7s (%s-%s) | %7s (%s-%s) | %.2fx | %d / %d\n' "$name" "$(stat -c %s "$src")" "$matches" \
    "$tm" "$tmin" "$tmax" "$vm" "$vmin" "$vmax" "$(echo "$tm / $vm" | bc -l)" $((trss / 1024)) $((vrss / 1024))
done
