#!/usr/bin/env bash
# Installs the build into a scratch root, as `cmake --install` does for a
# user, and checks what was installed. Usage: install_test.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
bash "$(dirname "$0")/../../scripts/check_install.sh" "$root" "$prefix"
