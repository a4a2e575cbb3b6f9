#!/usr/bin/env bash
# Builds the class printer (Release), installs pygments and the packages
# whose files make the corpus when they are missing, and prints the table of
# Tessel's colouring beside pygments'. Options go to compare.py (--files,
# --chars, --jobs, --seed, --roots).
set -euo pipefail
cd "$(dirname "$0")/../../.."

packages=(python3-pygments ruby golang-src lua-penlight lua-ldoc php-getid3 php-phpseclib
  libjs-jquery-ui libjs-d3 node-typescript texlive-latex-base shunit2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

build=${TESSEL_COMPARE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessel_syntax_classes
python3 bench/syntax/compare/compare.py --tool "$build/bench/syntax/tessel_syntax_classes" "$@"
