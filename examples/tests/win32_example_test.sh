#!/usr/bin/env bash
# Runs the Win32 example host under Wine on a virtual X display of its own and checks, through
# what it prints, that its callbacks saw the keys, clicks and motion injected through XTest.
# Usage: examples/tests/win32_example_test.sh PROGRAM.exe
# Exits 77 (skipped) when Xvfb, a C compiler, the xcb XTest headers or Wine are missing, or fails
# then when FRAMEINPUT_E2E_REQUIRED=1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
program=$1

skip() {
    echo "skipped: $*; the Win32 example's run needs a virtual X display and Wine" \
        "(xvfb, gcc, libxcb-xtest0-dev, wine)" >&2
    [ "${FRAMEINPUT_E2E_REQUIRED:-0}" = 1 ] && exit 1
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v cc >/dev/null || skip "no C compiler (cc) to build the injector"
pkg-config --exists xcb xcb-xtest 2>/dev/null || skip "the xcb XTest headers are not installed"
command -v wine >/dev/null || skip "Wine is not installed"

# shellcheck source=../../scripts/lib/xvfb.sh
. "$root/scripts/lib/xvfb.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/frameinput-example.XXXXXX")
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck disable=SC2046
cc -std=c99 -O2 -o "$work/xtest_injector" "$root/tests/win32/xtest_injector.c" \
    $(pkg-config --cflags --libs xcb xcb-xtest)

# The host centres its window on the screen, so the pointer at the screen's centre is over it.
start_xvfb "$work" -screen 0 1024x768x24
export DISPLAY=$XVFB_DISPLAY
echo "Xvfb on $DISPLAY"

"$root/scripts/with-wine.sh" "$work/xtest_injector" \
    bash "$here/win32_example_driver.sh" "$program" "$work"
