# shellcheck shell=bash
# Sourced by the stage scripts of the native Linux libraries (scripts/stages/x11.sh, wayland.sh).
#
# native_stage BACKEND BENCHMARK TITLE: the backend's end-to-end tests (CTest label BACKEND) and
# its benchmark. Standalone, it builds the tree with the backend insisted on
# (-DFRAMEINPUT_<BACKEND>=ON), the tests, tools, examples and benchmarks, runs the label's tests
# plainly and under AddressSanitizer and UndefinedBehaviorSanitizer, each build in build/BACKEND
# and build/BACKEND-sanitize. FRAMEINPUT_SUITE_BUILD names a build whose whole suite has already
# run plainly and under the sanitizers (scripts/test-all.sh): then only the benchmark runs, from
# there. Last, BENCHMARK (a path inside the build) runs briefly under the heading TITLE.

native_stage() {
    local backend=$1 benchmark=$2 title=$3
    local jobs
    jobs=$(nproc)
    local build=${FRAMEINPUT_SUITE_BUILD:-}
    if [ -n "$build" ]; then
        cmake --build "$build" --parallel "$jobs"
    else
        build=build/$backend
        local everything=("-DFRAMEINPUT_${backend^^}=ON" -DFRAMEINPUT_BUILD_TESTS=ON
            -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_BUILD_EXAMPLES=ON)
        stage_build "$build" "${everything[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DFRAMEINPUT_BUILD_BENCH=ON
        ctest --test-dir "$build" -L "$backend" --output-on-failure --parallel "$jobs"

        stage_build "$build-sanitize" "${everything[@]}" -DCMAKE_BUILD_TYPE=Debug \
            -DFRAMEINPUT_SANITIZE=ON -DFRAMEINPUT_BUILD_BENCH=OFF
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir "$build-sanitize" -L "$backend" --output-on-failure --parallel "$jobs"
    fi

    echo "-- $title"
    "$build/$benchmark" --benchmark_min_time=0.05
}

# stage_build DIR CMAKE_ARG...: configures and builds the whole tree in DIR.
stage_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
