#!/usr/bin/env bash
# Runs the Win32 example host under Wine on a virtual X display of its own and checks, through
# what it prints, that its callbacks saw the keys, clicks and motion injected through XTest.
# Usage: examples/tests/win32_example_test.sh PROGRAM.exe
# Exits 77 (skipped) when Xvfb, a C compiler, the xcb XTest headers or Wine are missing, or fails
# then when FRAMEINPUT_REQUIRE_COMPONENTS=1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
program=$1

# shellcheck source=../../scripts/lib/wine-on-xvfb.sh
. "$root/scripts/lib/wine-on-xvfb.sh"
# The host centres its window on the screen, so the pointer at the screen's centre is over it.
wine_on_xvfb_setup "the Win32 example's run needs a virtual X display and Wine" \
    "(xvfb, gcc, libxcb-xtest0-dev, wine)"

"$root/scripts/with-wine.sh" "$INJECTOR" bash "$here/win32_example_driver.sh" "$program" "$WORK"
