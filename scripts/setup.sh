#!/usr/bin/env bash
# Installs the Debian packages Tessel needs to build, run and test, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config clang-format clang-tidy python3
  libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev libpcre2-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-freefont-ttf
  fonts-droid-fallback fonts-symbola
  xvfb xdotool x11-apps x11-utils xclip libx11-dev
  desktop-file-utils shared-mime-info libxml2-utils man-db dpkg-dev file procps time
  locales lintian
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run this as root, then try again:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
