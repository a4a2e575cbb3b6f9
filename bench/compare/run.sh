#!/usr/bin/env bash
# Builds Tessel (Release), installs the peers from the distribution's
# packages when they are missing (vim, neovim, nano, micro; the GTK editors
# geany and mousepad with Xvfb and xdotool for the real-window rows),
# generates the inputs and prints the tables of Tessel beside them, paired
# run by run. Options go to compare.py (--runs, --warmup, --sizes,
# --gigabyte, --rows, --timeout, --keys, --window-keys, --window-runs).
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
for pair in vim:vim nvim:neovim nano:nano micro:micro geany:geany mousepad:mousepad \
    Xvfb:xvfb xdotool:xdotool; do
  command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
fi

build=${TESSEL_COMPARE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessel
python3 bench/compare/compare.py --tessel "$build/app/tessel" "$@"
