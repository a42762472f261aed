#!/usr/bin/env bash
# Runs every test of the project on a fresh Debian 12 machine: installs what is missing, builds,
# and runs the suite plainly and under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# platform suites. Ends with one line that adds up every CTest run: "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."

run_everything() {
    # The xcb and Wayland libraries give the suite the native Linux libraries too; Xvfb and
    # headless sway serve their tests; SDL2 and GLFW the example hosts that make their windows
    # with them.
    scripts/install-deps.sh cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
        libbenchmark-dev libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev xvfb xauth \
        libwayland-dev wayland-protocols libsdl2-dev libglfw3-dev

    local jobs
    jobs=$(nproc)
    build_and_test() {
        local dir=$1
        shift
        cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
        cmake --build "$dir" --parallel "$jobs"
        ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
    }

    echo "== suite"
    build_and_test build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_EXAMPLES=ON

    echo "== suite under AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        build_and_test build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DFRAMEINPUT_SANITIZE=ON \
        -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_EXAMPLES=ON

    echo "== benchmark smoke run"
    build/ci/bench/frameinput_bench --benchmark_min_time=0.01 >/dev/null

    # Platform suites, each starting and stopping what it needs.
    local stage
    for stage in scripts/stages/*.sh; do
        [ -e "$stage" ] || continue
        echo "== $(basename "$stage" .sh)"
        bash "$stage"
    done
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_everything 2>&1 | tee "$log"
# With --repeat, CTest's summary counts each test once however often it ran.
awk '/tests passed, [0-9]+ tests failed out of [0-9]+/ { failed += $4; total += $NF }
     END { printf "%d passed, %d failed\n", total - failed, failed }' "$log"
