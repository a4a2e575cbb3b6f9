#!/usr/bin/env bash
# Runs every example of README.md as it is written there and checks what it
# does. Each command the README shows (an indented line, or a code span that
# starts with a command) must have a check below: an example added to the
# README without one fails this script. Commands that open a window run on a
# virtual X display and are ended with Ctrl+Q. Run by CI after the tests and
# the package (`bash scripts/package.sh` first, for the package example).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
# A home of our own: the examples' settings, recent files and running copies
# stay apart from the user's.
mkdir -p "$work/home"
export HOME=$work/home
unset TESSEL_PROFILE XDG_CONFIG_HOME TESSEL_DOCUMENTS XDG_DOCUMENTS_DIR
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "readme: FAIL: $*" >&2
    failures=$((failures + 1))
}
wait_for() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# --- the examples, as the README writes them
examples=()
while IFS= read -r line; do
    examples+=("$line")
done < <(
    # Indented lines of code blocks, then code spans; only those that start
    # with a command (a program, a path to one, or an environment setting).
    {
        sed -n 's/^    \(.*\)$/\1/p' README.md
        grep -o '`[^`]*`' README.md | sed 's/^`//; s/`$//'
    } | grep -E '^(bash|cmake|xvfb-run|printf|apt|tessel) |^build/|^[A-Z_]+=[^ ]* ' | sort -u
)

# --- checks

# The process and every process below it.
family() {
    local p
    echo "$1"
    for p in $(ps -o pid= --ppid "$1" 2>/dev/null); do family "$p"; done
}

# The first window (on DISPLAY) of the process `$1` or one below it; sets wid.
window_of() {
    local p
    wid=""
    for p in $(family "$1"); do
        wid=$(xdotool search --all --onlyvisible --pid "$p" --name Tessel 2>/dev/null | head -n 1)
        [[ -n "$wid" ]] && return 0
    done
    return 1
}

# Starts a command that opens the editor's window (on the display in
# DISPLAY), finds the window, checks its title and size, runs `then` on it,
# and ends the program with Ctrl+Q.
# Arguments: name, expected title, expected geometry (or ""), the command, then (or "").
window_example() {
    local name=$1 title=$2 geometry=$3 command=$4 then=${5:-} log=$work/$1.log pid shown="" g
    bash -c "$command" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    if ! wait_for window_of "$pid"; then
        fail "'$command' opened no window: $(tail -5 "$log")"
        kill "$pid" 2>/dev/null
        return
    fi
    title_ok() { shown=$(xdotool getwindowname "$wid" 2>/dev/null); [[ "$shown" == "$1" ]]; }
    wait_for title_ok "$title" || fail "'$command': the window's title is '$shown', not '$title'"
    if [[ -n "$geometry" ]]; then
        g=$(xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
        [[ "$g" == "$geometry" ]] || fail "'$command': the window is $g, not $geometry"
    fi
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
    sleep 0.3
    [[ -n "$then" ]] && "$then" "$command"
    xdotool key --delay 50 ctrl+q
    ended() { ! kill -0 "$pid" 2>/dev/null; }
    wait_for ended || fail "'$command' did not end on Ctrl+Q"
    wait "$pid" || fail "'$command' ended with status $?: $(tail -5 "$log")"
}

# \My Documents follows TESSEL_DOCUMENTS: a name typed into Open is found there.
open_from_documents() {
    local t=""
    xdotool key --delay 50 ctrl+o
    sleep 0.5
    # Open starts in the open file's folder; the device path names \My Documents.
    xdotool type --delay 30 '\My Documents\found.cpp'
    xdotool key --delay 50 Return
    # The title names the opened file.
    opened() { t=$(xdotool getwindowname "$wid"); [[ "$t" == "found.cpp - Tessel" ]]; }
    wait_for opened || fail "'$1': Open did not find found.cpp in ~/src (the title is '$t')"
}

source "$root/platform/backend/sdl/tests/xvfb_display.sh"
has_example() { printf '%s\n' "${examples[@]}" | grep -qxF "$1"; }

# Building by hand comes first: the other examples use what it builds.
build_example="cmake -S . -B build -G Ninja && cmake --build build"
if has_example "$build_example"; then
    echo "readme: $build_example"
    bash -c "$build_example" >"$work/build.log" 2>&1 ||
        fail "'$build_example' failed: $(tail -20 "$work/build.log")"
fi

# The window examples, on a screen of 1280x1024 (where --zoom 2 does not fit).
(
    start_xvfb "$work" 1280x1024x24
    pids=("$xvfb_pid")
    failures=0
    e="bash scripts/run.sh"
    has_example "$e" && { echo "readme: $e"; window_example run "wordcount.cpp - Tessel" "" "$e"; }
    e="bash scripts/run.sh --zoom 2 view/sample/wordcount.cpp"
    if has_example "$e"; then
        echo "readme: $e"
        window_example zoom "wordcount.cpp - Tessel" "511x682" "$e"
        grep -q -- "--zoom 2 would make the window larger" "$work/zoom.log" ||
            fail "'$e' did not say that the zoom was lowered"
    fi
    e="TESSEL_DOCUMENTS=~/src bash scripts/run.sh"
    if has_example "$e"; then
        echo "readme: $e"
        mkdir -p "$HOME/src"
        printf 'int found;\n' >"$HOME/src/found.cpp"
        window_example documents "wordcount.cpp - Tessel" "" "$e" open_from_documents
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    exit "$failures"
)
failures=$((failures + $?))

for e in "${examples[@]}"; do
    case "$e" in
        "bash scripts/run.sh" | "bash scripts/run.sh --zoom 2 view/sample/wordcount.cpp" | \
            "TESSEL_DOCUMENTS=~/src bash scripts/run.sh" | "$build_example")
            continue ;;  # run above
    esac
    echo "readme: $e"
    case "$e" in
        "xvfb-run -a bash scripts/run.sh")
            # Its own virtual display: the window is found through the program's DISPLAY.
            xvfb-run -a bash scripts/run.sh >"$work/xvfb-run.log" 2>&1 &
            xr=$!
            pids+=("$xr")
            tpid=""
            found_program() {
                local p
                for p in $(family "$xr"); do
                    [[ "$(ps -o comm= -p "$p")" == tessel ]] && { tpid=$p; return 0; }
                done
                return 1
            }
            if wait_for found_program; then
                # xvfb-run's display, with its authority file.
                export DISPLAY XAUTHORITY
                DISPLAY=$(tr '\0' '\n' <"/proc/$tpid/environ" | sed -n 's/^DISPLAY=//p')
                XAUTHORITY=$(tr '\0' '\n' <"/proc/$tpid/environ" | sed -n 's/^XAUTHORITY=//p')
                if wait_for window_of "$tpid"; then
                    xdotool windowfocus --sync "$wid" 2>/dev/null
                    xdotool key --delay 50 ctrl+q
                else
                    fail "'$e' showed no window"
                    kill "$tpid"
                fi
            else
                fail "'$e' did not start the program: $(tail -5 "$work/xvfb-run.log")"
            fi
            wait "$xr" || fail "'$e' ended with status $?"
            unset DISPLAY XAUTHORITY
            ;;
        "bash scripts/run.sh --snapshot shot.png view/sample/wordcount.cpp")
            rm -f shot.png
            bash -c "$e" >"$work/snapshot.log" 2>&1 || fail "'$e' failed: $(tail -5 "$work/snapshot.log")"
            [[ "$(file -b shot.png 2>/dev/null)" == "PNG image data, 480 x 640,"* ]] ||
                fail "'$e' wrote no 480x640 picture"
            rm -f shot.png
            ;;
        "bash scripts/test.sh" | "bash scripts/package.sh")
            # CI's own steps: .ci/run runs them before this script.
            grep -qx "$e" .ci/run || fail "'$e' is not run by .ci/run"
            ;;
        "printf 'key Ctrl+End\nexpect-text }\n' > check.txt")
            # With the line after it, from the folder the README works in.
            next="build/app/tessel --script check.txt view/sample/wordcount.cpp"
            printf '%s\n' "${examples[@]}" | grep -qxF "$next" || fail "the script example lost its second line"
            bash -c "$e && $next" >"$work/script.log" 2>&1 || fail "'$e; $next' failed: $(cat "$work/script.log")"
            rm -f check.txt
            ;;
        "build/app/tessel --script check.txt view/sample/wordcount.cpp")
            ;;  # with the printf line
        "cmake --install build")
            # Into a scratch root, not over this machine's /usr/local.
            rm -rf "$work/install"
            DESTDIR=$work/install bash -c "$e" >"$work/install.log" 2>&1 || fail "'$e' failed: $(tail -5 "$work/install.log")"
            prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' build/CMakeCache.txt)
            bash scripts/check_install.sh "$work/install" "$prefix" || fail "'$e' installed a broken program"
            ;;
        "apt install ./build-pkg/tessel_*.deb")
            # Simulated: the package's dependencies resolve from the archive.
            apt-get install -s ./build-pkg/tessel_*.deb >"$work/apt.log" 2>&1 ||
                fail "'$e' cannot install: $(tail -5 "$work/apt.log")"
            grep -q '^Inst tessel ' "$work/apt.log" || fail "'$e' would not install tessel"
            ;;
        "bash bench/compare/run.sh")
            # Shortened with the options it takes (one run, the 1 MB files): the
            # full tables are for running by hand.
            bash -c "$e --runs 1 --sizes 1 --keys 2000 --window-runs 1" >"$work/compare.log" 2>&1 ||
                fail "'$e --runs 1 --sizes 1' failed: $(tail -5 "$work/compare.log")"
            grep -q '^| open + save unchanged[^|]* | 1 MB LF | [0-9]' "$work/compare.log" ||
                fail "'$e' printed no timing for Tessel: $(tail -5 "$work/compare.log")"
            ;;
        "bash bench/syntax/compare/run.sh")
            # A few files a language: the full corpus is for running by hand.
            bash -c "$e --files 5" >"$work/syntax_compare.log" 2>&1 ||
                fail "'$e --files 5' failed: $(tail -5 "$work/syntax_compare.log")"
            grep -q '^Tessel runaways in all: [0-9]' "$work/syntax_compare.log" ||
                fail "'$e' printed no table: $(tail -5 "$work/syntax_compare.log")"
            ;;
        "bash bench/edit/replace_all.sh")
            # One run, on the program built above; its outputs are checked against sed's.
            bash -c "$e build 1" >"$work/replace_all.log" 2>&1 ||
                fail "'$e build 1' failed: $(tail -5 "$work/replace_all.log")"
            grep -q '^gen100.c ' "$work/replace_all.log" ||
                fail "'$e' printed no table: $(tail -5 "$work/replace_all.log")"
            ;;
        "bash bench/edit/regex_replace_all.sh")
            # One run, on the program built above; its outputs are checked against sed's.
            bash -c "$e build 1" >"$work/regex_replace_all.log" 2>&1 ||
                fail "'$e build 1' failed: $(tail -5 "$work/regex_replace_all.log")"
            grep -q '^big.c ' "$work/regex_replace_all.log" ||
                fail "'$e' printed no table: $(tail -5 "$work/regex_replace_all.log")"
            ;;
        "build/bench/*/tessel_*_bench")
            n=0
            for b in build/bench/*/tessel_*_bench; do
                "$b" --benchmark_list_tests >/dev/null 2>&1 || fail "$b does not run"
                n=$((n + 1))
            done
            ((n > 0)) || fail "'$e' names no benchmark"
            ;;
        "tessel [--snapshot OUT.png | --script FILE] [--size WxH] [--zoom N] [--profile DIR] [--] [PATH...]" | \
            "tessel --script FILE PATH")
            # The forms of the command line: each option they name is one the program knows.
            usage=$(build/app/tessel --help)
            for option in $(grep -o -- '--[a-z]*' <<<"$e"); do
                [[ "$option" == "--" ]] && continue
                grep -q -- " $option" <<<"$usage" || fail "'$e' names $option, which tessel --help does not"
            done
            ;;
        *)
            fail "the README's example '$e' has no check in scripts/readme_examples.sh"
            ;;
    esac
done

if ((failures > 0)); then
    echo "readme: $failures example(s) failed" >&2
    exit 1
fi
echo "readme: every example of README.md ran as described (${#examples[@]} commands)"
