#!/usr/bin/env bash
# Builds Tessel (Release), installs vim and nano from the distribution's
# packages when they are missing, generates the inputs and prints one table of
# Tessel beside vim and nano. Options go to compare.py (--runs, --sizes,
# --rows, --timeout, --keys).
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
command -v vim >/dev/null || missing+=(vim)
command -v nano >/dev/null || missing+=(nano)
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

build=${TESSEL_COMPARE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessel
python3 bench/compare/compare.py --tessel "$build/app/tessel" "$@"
