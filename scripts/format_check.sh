#!/usr/bin/env bash
# The C++ lines changed since BASE are formatted as the repository's
# .clang-format says (clang-format, as git clang-format applies it to changed
# lines only). BASE: $TESSEL_FORMAT_BASE, else the commit before HEAD.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

base=${TESSEL_FORMAT_BASE:-HEAD~1}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "format: no commit $base to compare with; nothing to check"
  exit 0
fi
out=$(git clang-format --diff --extensions cpp,h "$base" -- . ':!scripts/tests' 2>&1) || true
case $out in
  "" | *"no modified files to format"* | *"did not modify any files"*)
    echo "format: the lines changed since $base are formatted"
    ;;
  *)
    printf '%s\n' "$out"
    echo "format: the lines above are not formatted as .clang-format says;" \
      "run: git clang-format $base" >&2
    exit 1
    ;;
esac
