#!/usr/bin/env bash
# Sets up, builds the program and opens it on a file (the shipped sample when
# none is given). Arguments are passed to tessel: options first, then a path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target tessel

if (($# == 0)); then
  set -- "$root/view/sample/wordcount.cpp"
fi
exec "$root/build/app/tessel" "$@"
