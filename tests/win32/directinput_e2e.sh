#!/usr/bin/env bash
# Runs the DirectInput end-to-end test program under Wine on a virtual X display of its own:
# starts Xvfb on a free display, builds the XTest injector that feeds the program its input, runs
# the program in a private Wine prefix made under that display, and stops everything after.
# Usage: tests/win32/directinput_e2e.sh PROGRAM.exe [GTEST ARG...]
# Exits 77 (skipped) when Xvfb, a C compiler or the xcb XTest headers are missing, or fails then
# when FRAMEINPUT_E2E_REQUIRED=1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift

skip() {
    echo "skipped: $*; the end-to-end DirectInput test needs a virtual X display" \
        "(xvfb, gcc, libxcb-xtest0-dev)" >&2
    [ "${FRAMEINPUT_E2E_REQUIRED:-0}" = 1 ] && exit 1
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v cc >/dev/null || skip "no C compiler (cc) to build the injector"
pkg-config --exists xcb xcb-xtest 2>/dev/null || skip "the xcb XTest headers are not installed"
command -v wine >/dev/null || skip "Wine is not installed"

# shellcheck source=../../scripts/lib/xvfb.sh
. "$here/../../scripts/lib/xvfb.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/frameinput-e2e.XXXXXX")
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck disable=SC2046
cc -std=c99 -O2 -o "$work/xtest_injector" "$here/xtest_injector.c" \
    $(pkg-config --cflags --libs xcb xcb-xtest)

start_xvfb "$work" -screen 0 1024x768x24
export DISPLAY=$XVFB_DISPLAY
echo "Xvfb on $DISPLAY"

"$here/../../scripts/with-wine.sh" "$work/xtest_injector" wine "$program" "$@"
