# shellcheck shell=bash
# Sourced by the scripts that run a Windows program under Wine on a virtual X display of their
# own, with input injected through XTest.
#
# wine_on_xvfb_setup NEEDS...: checks for Xvfb, a C compiler, the xcb XTest headers and Wine (when
# one is missing: exits 77, skipped, saying "skipped: ...; NEEDS", or 1 when
# FRAMEINPUT_REQUIRE_COMPONENTS=1), makes a private work folder (WORK), builds the XTest injector
# there (INJECTOR), starts Xvfb with a 1024x768 screen and exports DISPLAY. Everything is stopped
# and removed when the script exits.

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=xvfb.sh
. "$lib_dir/xvfb.sh"

WORK=
INJECTOR=

wine_on_xvfb_setup() {
    local needs="$*"
    skip() {
        echo "skipped: $*; $needs" >&2
        [ "${FRAMEINPUT_REQUIRE_COMPONENTS:-0}" = 1 ] && exit 1
        exit 77
    }
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    command -v cc >/dev/null || skip "no C compiler (cc) to build the injector"
    pkg-config --exists xcb xcb-xtest 2>/dev/null || skip "the xcb XTest headers are not installed"
    command -v wine >/dev/null || skip "Wine is not installed"

    WORK=$(mktemp -d "${TMPDIR:-/tmp}/frameinput-wine.XXXXXX")
    trap wine_on_xvfb_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    INJECTOR=$WORK/xtest_injector
    # shellcheck disable=SC2046
    cc -std=c99 -O2 -o "$INJECTOR" "$lib_dir/../../tests/win32/xtest_injector.c" \
        $(pkg-config --cflags --libs xcb xcb-xtest)

    start_xvfb "$WORK" -screen 0 1024x768x24
    export DISPLAY=$XVFB_DISPLAY
    echo "Xvfb on $DISPLAY"
}

wine_on_xvfb_cleanup() {
    stop_xvfb
    rm -rf "$WORK"
}
