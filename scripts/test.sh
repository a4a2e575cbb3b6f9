#!/usr/bin/env bash
# Sets up, builds and runs every test. In CI (CI=true) it builds with the
# sanitizers and -Werror in its own build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${TESSEL_BUILD_DIR:-build}
opts=()
if [[ "${CI:-}" == "true" || "${TESSEL_SANITIZE:-}" == "1" ]]; then
  build=${TESSEL_BUILD_DIR:-build-ci}
  opts+=(-DTESSEL_SANITIZE=ON -DTESSEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

cmake -S . -B "$build" -G Ninja "${opts[@]}"
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
