#!/usr/bin/env bash
# Runs the DirectInput end-to-end test program under Wine on a virtual X display of its own:
# starts Xvfb on a free display, builds the XTest injector that feeds the program its input, runs
# the program in a private Wine prefix made under that display, and stops everything after.
# Usage: tests/win32/directinput_e2e.sh PROGRAM.exe [GTEST ARG...]
# Exits 77 (skipped) when Xvfb, a C compiler, the xcb XTest headers or Wine are missing, or fails
# then when FRAMEINPUT_REQUIRE_COMPONENTS=1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift

# shellcheck source=../../scripts/lib/wine-on-xvfb.sh
. "$here/../../scripts/lib/wine-on-xvfb.sh"
wine_on_xvfb_setup "the end-to-end DirectInput test needs a virtual X display" \
    "(xvfb, gcc, libxcb-xtest0-dev)"

"$here/../../scripts/with-wine.sh" "$INJECTOR" wine "$program" "$@"
