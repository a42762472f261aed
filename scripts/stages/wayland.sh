#!/usr/bin/env bash
# The native Linux platform on a real Wayland compositor: installs headless sway, the Wayland and
# xkbcommon libraries and SDL2 where missing, builds the Wayland library with its tests and
# benchmark, the monitor's Wayland window (its text from xfonts-base's "fixed" font) and the SDL2
# example host on Wayland (the example hosts also need the X11 library and GLFW to configure), runs
# the tests plainly and under AddressSanitizer (each test starts and stops a sway of its own, on a
# private runtime folder, as an unprivileged user when run as root), then a short benchmark run
# against a bare Wayland drain and SDL2.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
    libbenchmark-dev libwayland-dev wayland-protocols libxkbcommon-dev xkb-data sway \
    libsdl2-dev zlib1g-dev xfonts-base libxcb1-dev libxcb-xinput-dev libglfw3-dev

jobs=$(nproc)
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DFRAMEINPUT_WAYLAND=ON "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
}

# FRAMEINPUT_SUITE_BUILD names a build whose whole suite has already run plainly and under the
# sanitizers, the Wayland tests with it (scripts/test-all.sh): the stage then only runs the
# benchmark.
if [ -n "${FRAMEINPUT_SUITE_BUILD:-}" ]; then
    bench=$FRAMEINPUT_SUITE_BUILD
    cmake --build "$bench" --parallel "$jobs" --target frameinput_wayland_bench
else
    bench=build/wayland
    targets=(frameinput_wayland_harness_test frameinput_wayland_test frameinput_wayland_bench
        frameinput_monitor_wayland_window_test frameinput_examples_wayland_test)
    build build/wayland -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=ON \
        -DFRAMEINPUT_BUILD_BENCH=ON -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_BUILD_EXAMPLES=ON
    ctest --test-dir build/wayland -L wayland --output-on-failure --parallel "$jobs"

    targets=(frameinput_wayland_harness_test frameinput_wayland_test
        frameinput_monitor_wayland_window_test frameinput_examples_wayland_test)
    build build/wayland-sanitize -DCMAKE_BUILD_TYPE=Debug -DFRAMEINPUT_SANITIZE=ON \
        -DFRAMEINPUT_BUILD_TESTS=ON -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_TOOLS=ON \
        -DFRAMEINPUT_BUILD_EXAMPLES=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/wayland-sanitize -L wayland --output-on-failure --parallel "$jobs"
fi

echo "-- frameinput against a bare Wayland drain and SDL2, one keyboard and mouse update"
"$bench/bench/wayland/frameinput_wayland_bench" --benchmark_min_time=0.05
