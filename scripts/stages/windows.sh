#!/usr/bin/env bash
# The Windows platform suite: cross-builds the DLLs and the whole test suite for i686 and x86_64
# with mingw-w64, and runs both under Wine (32-bit Wine for i686, the one that tells the calling
# conventions apart), including the end-to-end DirectInput test on a virtual X display.
# Installs what is missing first. Usage: scripts/stages/windows.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=../lib/packages.sh
. scripts/lib/packages.sh
# shellcheck source=../lib/stage.sh
. scripts/lib/stage.sh
install_packages build mingw wine xvfb xtest

jobs=$(nproc)
for arch in i686 x86_64; do
    echo "== windows $arch: build"
    stage_build "build/win-$arch" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_WIN32=ON -DFRAMEINPUT_BUILD_TESTS=ON \
        -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_TOOLS=OFF -DFRAMEINPUT_BUILD_EXAMPLES=ON
done

# One Wine session for both suites; the end-to-end test makes its own under its display.
# Here it must run, not skip.
export FRAMEINPUT_REQUIRE_COMPONENTS=1
# shellcheck disable=SC2016 # expanded by the inner shell
scripts/with-wine.sh bash -c '
    set -e
    for arch in i686 x86_64; do
        echo "== windows $arch: tests under Wine"
        # Wine now and then fails to start a program at all ("ShellExecuteEx failed");
        # such a test is run again, a test that fails on its own merits fails every time.
        ctest --test-dir "build/win-$arch" --output-on-failure --timeout 300 \
            --parallel "$1" --repeat until-pass:3
    done' windows-tests "$jobs"
