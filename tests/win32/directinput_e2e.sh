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

work=$(mktemp -d "${TMPDIR:-/tmp}/frameinput-e2e.XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck disable=SC2046
cc -std=c99 -O2 -o "$work/xtest_injector" "$here/xtest_injector.c" \
    $(pkg-config --cflags --libs xcb xcb-xtest)

# Xvfb writes its display number to fd 3 once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" \
    </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 20 display <"$work/display"; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
echo "Xvfb on $DISPLAY"

"$here/../../scripts/with-wine.sh" "$work/xtest_injector" wine "$program" "$@"
