#!/usr/bin/env bash
# Checks an installed Tessel under ROOT (a scratch root from `cmake --install`
# with DESTDIR, or an unpacked package; "/" for a real install) with the
# prefix PREFIX: the program runs, the About box finds the help file, and the
# desktop entry, icons, file kinds and man page are in place and valid.
# Usage: check_install.sh ROOT [PREFIX]   (PREFIX defaults to /usr)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:?usage: check_install.sh ROOT [PREFIX]}
prefix=${2:-/usr}
dir=$root$prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_install: FAIL: $*" >&2; exit 1; }

tessel=$dir/bin/tessel
[[ -x "$tessel" ]] || fail "$tessel is not installed"
version=$("$tessel" --version) || fail "tessel --version failed"
[[ "$version" =~ ^tessel\ [0-9]+(\.[0-9]+)+$ ]] || fail "tessel --version says '$version'"

printf 'int main()\n{\n    return 0;\n}\n' >"$work/hello.cpp"
"$tessel" --profile "$work/profile" --snapshot "$work/shot.png" "$work/hello.cpp" ||
    fail "tessel --snapshot failed"
[[ "$(file -b "$work/shot.png")" == "PNG image data, 480 x 640,"* ]] ||
    fail "the snapshot is $(file -b "$work/shot.png")"

# A window asked for without a display: the installed window module is found
# and loaded (the words are its own), not said to be missing.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tessel" --profile "$work/profile" "$work/hello.cpp" 2>&1) &&
    fail "tessel without a display ended with success"
[[ "$out" == *"cannot open a window: no display"* ]] || fail "tessel without a display says: $out"

# F1 and the About box's Show Help File hand the installed help file to the
# opener; the About box names the version --version gives.
mkdir -p "$work/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$work" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
printf 'key F1\nmenu File>About Tessel\nexpect-text Tessel - Version %s\nanswer Show Help File\nanswer OK\n' \
    "${version#tessel }" >"$work/about.txt"
PATH="$work/opener:$PATH" "$tessel" --profile "$work/profile" --script "$work/about.txt" >/dev/null ||
    fail "the About box script failed"
for _ in $(seq 1 50); do [[ "$(wc -l <"$work/opened" 2>/dev/null)" == 2 ]] && break; sleep 0.1; done
help=$dir/share/tessel/Tessel.htm
[[ "$(cat "$work/opened" 2>/dev/null)" == "$help"$'\n'"$help" ]] ||
    fail "F1 and Show Help File open '$(cat "$work/opened" 2>/dev/null)', not $help twice"
grep -q 'id="Main_Contents"' "$help" || fail "$help is not the help file"

desktop=$dir/share/applications/tessel.desktop
desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 ||
    fail "desktop-file-validate rejects $desktop: $(cat "$work/validate.log")"
grep -qx 'Exec=tessel -- %f' "$desktop" || fail "the desktop entry does not start tessel on a file"
grep -qx 'Icon=tessel' "$desktop" || fail "the desktop entry names no icon"

sizes=0
for png in "$dir"/share/icons/hicolor/*/apps/tessel.png; do
    [[ -f "$png" ]] || continue
    n=$(basename "$(dirname "$(dirname "$png")")")
    [[ "$(file -b "$png")" == "PNG image data, ${n/x/ x }, 8-bit/color RGBA"* ]] ||
        fail "$png is $(file -b "$png")"
    sizes=$((sizes + 1))
done
((sizes >= 2)) || fail "the icon theme has $sizes sizes of the icon"

# Every file kind of the package is named by the desktop entry, and the
# desktop's database built from it knows the project files by their names.
mime=$dir/share/mime/packages/tessel.xml
xmllint --noout "$mime" || fail "$mime is not well-formed"
mimetypes=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n')
for type in $(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime") text/x-csrc text/x-c++src text/x-chdr; do
    grep -qx "$type" <<<"$mimetypes" || fail "MimeType= does not name $type"
done
# A file of each kind the editor colours can be opened with it: its type, as
# the desktop's database names it, is in MimeType= (types this system's
# database does not know yet are still listed, for newer desktops).
globs=/usr/share/mime/globs2
for pair in c:text/x-csrc cpp:text/x-c++src h:text/x-chdr hpp:text/x-c++hdr cs:text/x-csharp \
    java:text/x-java vbs:text/vbscript html:text/html xml:application/xml asp:application/x-asp \
    txt:text/plain log:text/x-log js:application/javascript ts:application/x-typescript \
    go:text/x-go rs:text/rust kt:text/x-kotlin swift:text/x-swift m:text/x-objcsrc scala:text/x-scala \
    css:text/css py:text/x-python sh:application/x-shellscript pl:application/x-perl \
    rb:application/x-ruby cmake:text/x-cmake mk:text/x-makefile yaml:application/x-yaml \
    toml:application/toml json:application/json sql:application/sql md:text/markdown lua:text/x-lua \
    tex:text/x-tex r:text/x-rsrc php:application/x-php diff:text/x-patch service:text/x-systemd-unit; do
    ext=${pair%%:*} type=${pair#*:}
    grep -qx "$type" <<<"$mimetypes" || fail "MimeType= does not name $type (*.$ext)"
    if [[ -f "$globs" ]] && grep -q "^[0-9]*:$type:" "$globs"; then
        grep -qi "^[0-9]*:$type:\*\.$ext$" "$globs" || fail "the desktop knows *.$ext as another type than $type"
    fi
done
mkdir -p "$work/mime/packages"
cp "$mime" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 ||
    fail "update-mime-database rejects $mime: $(cat "$work/mime.log")"
for pair in csp:application/x-tessel-project dsp:application/x-tessel-dsp vcp:application/x-tessel-vcp \
    csproj:application/x-tessel-csproj vbproj:application/x-tessel-vbproj \
    vcproj:application/x-tessel-vcproj vbp:application/x-tessel-vbp ebp:application/x-tessel-ebp \
    rc:text/x-rc; do
    grep -q ":${pair#*:}:\*\.${pair%%:*}$" "$work/mime/globs2" || fail "no glob *.${pair%%:*} for ${pair#*:}"
done

man=$dir/share/man/man1/tessel.1.gz
[[ -f "$man" ]] || fail "no compressed man page"
[[ ! -e "${man%.gz}" ]] || fail "the man page is installed uncompressed too"
for doc in copyright changelog.gz; do
    [[ -s "$dir/share/doc/tessel/$doc" ]] || fail "no $prefix/share/doc/tessel/$doc"
done
zcat "$dir/share/doc/tessel/changelog.gz" | head -1 | grep -q "^tessel (${version#tessel }) " ||
    fail "the changelog's first entry is not for ${version#tessel }"
page=$(MANWIDTH=80 man -l "$man" 2>"$work/man.err") || fail "man cannot show $man"
[[ ! -s "$work/man.err" ]] || fail "man warns: $(cat "$work/man.err")"
for section in OPTIONS 'SCRIPT STEPS' 'EXIT STATUS' FILES ENVIRONMENT; do
    grep -q "^$section" <<<"$page" || fail "the man page has no $section"
done
! grep -q '@' <<<"$page" || fail "the man page keeps an unfilled @NAME@"
grep -q "$prefix/share/tessel/Tessel.htm" <<<"$page" || fail "the man page does not name the help file"
# The man page names the languages the README lists, in the same words.
languages() { tr '\n' ' ' | sed 's/  */ /g' | grep -oP 'C, C\+\+, C#, Java;.*? and diffs' | head -1; }
readme=$(languages <"$here/../README.md")
[[ -n "$readme" ]] || fail "the README lists no languages"
[[ "$(LC_ALL=C MANWIDTH=2000 man -l "$man" 2>/dev/null | languages)" == "$readme" ]] ||
    fail "the man page's languages differ from the README's: $readme"

echo "check_install: the installed program under $root$prefix runs and its desktop files are valid"
