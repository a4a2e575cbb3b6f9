#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) from a plain release build, installs
# it into a scratch root and checks the installed program and its desktop
# files. Prints the package's path. Run by CI after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=${TESSEL_PACKAGE_BUILD_DIR:-build-pkg}
# Only what is installed is built: the program, the icons, the man page and changelog.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTESSEL_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build" --target tessel tessel_icons tessel_docs
rm -f "$build"/tessel_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/tessel_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# The dependencies come from the linked libraries; each must be installable here.
depends=$(dpkg-deb --field "$deb" Depends)
grep -q 'libsdl2' <<<"$depends" || { echo "package: Depends lacks SDL2: $depends" >&2; exit 1; }
grep -q 'libfreetype' <<<"$depends" || { echo "package: Depends lacks FreeType: $depends" >&2; exit 1; }
grep -q 'libpcre2-16' <<<"$depends" || { echo "package: Depends lacks PCRE2 (16-bit): $depends" >&2; exit 1; }
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
    found=""
    IFS='|' read -ra alternatives <<<"$group"
    for alt in "${alternatives[@]}"; do
        name=$(awk '{print $1}' <<<"$alt")
        if [[ "$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null)" == "install ok installed" ]]; then
            found=$name
            break
        fi
    done
    [[ -n "$found" ]] || { echo "package: no installed package satisfies '$group'" >&2; exit 1; }
done

# The package, --version and the About box (checked below) name one version.
built=$(dpkg-deb --field "$deb" Version)
[[ "$("$build/app/tessel" --version)" == "tessel $built" ]] ||
    { echo "package: version $built, but tessel --version says $("$build/app/tessel" --version)" >&2; exit 1; }

# The description names the README's languages, and Debian's checker finds
# neither an error nor a warning.
languages() { tr '\n' ' ' | sed 's/  */ /g' | grep -oP 'C, C\+\+, C#, Java;.*? and diffs' | head -1; }
[[ "$(dpkg-deb --field "$deb" Description | sed 's/^ //' | languages)" == "$(languages <README.md)" ]] ||
    { echo "package: the description's languages differ from the README's" >&2; exit 1; }
lintian --fail-on error,warning --tag-display-limit 0 "$deb" ||
    { echo "package: lintian reports errors or warnings (above)" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
bash scripts/check_install.sh "$root" /usr
echo "package: $deb installs and runs"
