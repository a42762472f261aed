#!/usr/bin/env bash
# The native Linux platform on a real X server: installs Xvfb, the xcb libraries, SDL2 and GLFW
# where missing, builds the library with its X11 tests (the example hosts' runs among them) and
# benchmark, runs the tests plainly and under AddressSanitizer (each test starts and stops an Xvfb
# of its own on a free display), then a short benchmark run against SDL2.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
    libbenchmark-dev xvfb xauth libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev libsdl2-dev \
    libglfw3-dev

jobs=$(nproc)
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
}

# FRAMEINPUT_SUITE_BUILD names a build whose whole suite has already run plainly and under the
# sanitizers, the X11 tests with it (scripts/test-all.sh): the stage then only runs the benchmark.
if [ -n "${FRAMEINPUT_SUITE_BUILD:-}" ]; then
    bench=$FRAMEINPUT_SUITE_BUILD
    cmake --build "$bench" --parallel "$jobs" --target frameinput_x11_bench
else
    bench=build/x11
    targets=(frameinput_x11_test frameinput_examples_x11_test frameinput_x11_bench)
    build build/x11 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=ON \
        -DFRAMEINPUT_BUILD_BENCH=ON -DFRAMEINPUT_BUILD_EXAMPLES=ON
    ctest --test-dir build/x11 -L x11 --output-on-failure --parallel "$jobs"

    targets=(frameinput_x11_test frameinput_examples_x11_test)
    build build/x11-sanitize -DCMAKE_BUILD_TYPE=Debug -DFRAMEINPUT_SANITIZE=ON \
        -DFRAMEINPUT_BUILD_TESTS=ON -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_EXAMPLES=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/x11-sanitize -L x11 --output-on-failure --parallel "$jobs"
fi

echo "-- frameinput against SDL2, one keyboard and mouse update (lower ratio is better)"
"$bench/bench/x11/frameinput_x11_bench" --benchmark_min_time=0.05
