#!/usr/bin/env bash
# The program's own tests and its recovery tests under ThreadSanitizer: the
# recovery copy is written by a thread of its own while the UI thread edits,
# termination signals are taken by another, and other threads post work to the
# UI thread. Any data race or lock-order inversion they report fails the run.
#   TESSEL_TSAN_BUILD_DIR  build tree (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=${TESSEL_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DTESSEL_TSAN=ON -DTESSEL_WERROR=ON -DTESSEL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
tests=(tessel_app_tests tessel_app_objects_tests tessel_program_tests)
cmake --build "$build" --target tessel "${tests[@]}"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
for t in "${tests[@]}"; do
  echo "tsan: $t"
  "$build/app/tests/$t" --gtest_brief=1
done
# The real kill -9, SIGTERM and SIGHUP of the running program.
ctest --test-dir "$build" --output-on-failure -R "^tessel_recovery$"
echo "tsan: the app and recovery tests ran clean"
