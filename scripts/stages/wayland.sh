#!/usr/bin/env bash
# The native Linux platform on a real Wayland compositor: installs headless sway, the Wayland and
# xkbcommon libraries and SDL2 where missing, builds the Wayland library with its tests and
# benchmark, the monitor's Wayland window and the SDL2 example host on Wayland (the example hosts
# also need the X11 library and GLFW to configure), runs the tests plainly and under
# AddressSanitizer (each test starts and stops a sway of its own, on a private runtime folder, as
# an unprivileged user when run as root), then a short benchmark run against a bare Wayland drain
# and SDL2.
# Usage: scripts/stages/wayland.sh   (FRAMEINPUT_SUITE_BUILD: see scripts/lib/stage.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/packages.sh
. scripts/lib/packages.sh
# shellcheck source=../lib/stage.sh
. scripts/lib/stage.sh

install_packages build tests bench wayland sway monitor x11 examples
native_stage wayland bench/wayland/frameinput_wayland_bench \
    "frameinput against a bare Wayland drain and SDL2, one keyboard and mouse update"
