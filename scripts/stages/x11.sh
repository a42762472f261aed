#!/usr/bin/env bash
# The native Linux platform on a real X server: installs Xvfb, the xcb libraries, SDL2 and GLFW
# where missing, builds the library with its X11 tests (the example hosts' runs among them) and
# benchmark, runs the tests plainly and under AddressSanitizer (each test starts and stops an Xvfb
# of its own on a free display), then a short benchmark run against SDL2.
# Usage: scripts/stages/x11.sh   (FRAMEINPUT_SUITE_BUILD: see scripts/lib/stage.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/packages.sh
. scripts/lib/packages.sh
# shellcheck source=../lib/stage.sh
. scripts/lib/stage.sh

install_packages build tests bench x11 xvfb xtest examples
native_stage x11 bench/x11/frameinput_x11_bench \
    "frameinput against SDL2, one keyboard and mouse update (lower ratio is better)"
