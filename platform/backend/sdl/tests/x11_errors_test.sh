#!/usr/bin/env bash
# Runs the X error tests of the window backend on a virtual X display.
# Exits 77 (skipped) when the display cannot start.
set -u
tests=$1
source "$(dirname "$0")/xvfb_display.sh"
begin_window_test
start_xvfb "$work" 320x240x24
"$tests" --gtest_brief=1 >"$work/tests.log" 2>&1 || fail "the X error tests failed"
cat "$work/tests.log"
