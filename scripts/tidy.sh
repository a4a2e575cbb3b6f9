#!/usr/bin/env bash
# clang-tidy over every source file with the checks .clang-tidy enables (a
# finding fails; the naming rule for fields only warns), and the file-name
# convention: lower case words joined by '_', .h and .cpp.
#   TESSEL_TIDY_BUILD_DIR  where compile_commands.json is made (default build-tidy)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

bad=$(git ls-files '*.h' '*.cpp' ':!scripts/tests' | xargs -n1 basename |
  grep -vE '^[a-z0-9_]+\.(h|cpp)$' || true)
if [[ -n $bad ]]; then
  printf 'tidy: file names not in lower case words joined by "_":\n%s\n' "$bad" >&2
  exit 1
fi

build=${TESSEL_TIDY_BUILD_DIR:-build-tidy}
cmake -S . -B "$build" -G Ninja -DTESSEL_BENCH=OFF >/dev/null  # compile_commands.json
# What the sources include from the build tree.
cmake --build "$build" --target platform/system/charclass_tables.inc >/dev/null
log="$build/tidy.log"
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  "$PWD/(app|buffer|dialogs|edit|platform|project|resources|syntax|view)/.*\.cpp$" \
  >"$log" 2>&1 || true
plain=$(sed 's/\x1b\[[0-9;]*m//g' "$log")
errors=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: error:' <<<"$plain" | sort -u || true)
warnings=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: warning:.*readability-identifier-naming' \
  <<<"$plain" || true)
if [[ -n $errors ]]; then
  printf '%s\n' "$errors" >&2
  echo "tidy: $(wc -l <<<"$errors") findings (full log: $log)" >&2
  exit 1
fi
echo "tidy: clean ($warnings naming warnings in older code; log: $log)"
