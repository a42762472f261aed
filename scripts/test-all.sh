#!/usr/bin/env bash
# Runs every test of the project on a fresh Debian 12 machine: installs what is missing, builds,
# and runs the whole suite once plainly and once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then what the suite cannot do itself: the benchmarks (on X11 and on
# Wayland), the monitor's live runs and fuzzing, the Windows builds under Wine, and the release
# archives. Each suite runs once per configuration.
#
# A failing step does not stop the others. The run ends with one line that adds up every CTest run,
# "N passed, N failed", where a step that failed before or outside CTest counts as one failure;
# the exit status is non-zero when anything failed.
#
# FRAMEINPUT_STEPS picks steps by name (default: all of them, in this order):
#   suite sanitize bench wayland monitor windows packages summary
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/packages.sh
. scripts/lib/packages.sh

all_steps="suite sanitize bench wayland monitor windows packages summary"
steps=${FRAMEINPUT_STEPS:-$all_steps}
jobs=$(nproc)

# The end-to-end tests start their X server, compositor and Wine themselves; here each must run:
# one that cannot have its component fails instead of skipping.
export FRAMEINPUT_REQUIRE_COMPONENTS=1

# Every part is asked for by name, so that a missing package stops configure instead of leaving
# a part out.
everything=(-DFRAMEINPUT_X11=ON -DFRAMEINPUT_WAYLAND=ON -DFRAMEINPUT_BUILD_TESTS=ON
    -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_BUILD_EXAMPLES=ON)

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "${everything[@]}" "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

step_suite() {
    # Both native Linux libraries, Xvfb, headless sway and its Xwayland, mutter and KWin for their
    # tests, the QEMU guest with X.org and seatd for the tests on real kernel devices, the example
    # hosts' window libraries, the monitor's font. (The sanitized build has no guest tests.)
    install_packages build tests bench x11 wayland xvfb xtest sway xwayland desktops mutter kwin \
        guest examples monitor packaging
    build_and_test build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_BENCH=ON
}

step_sanitize() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        build_and_test build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DFRAMEINPUT_SANITIZE=ON \
        -DFRAMEINPUT_BUILD_BENCH=OFF
}

step_bench() {
    build/ci/bench/frameinput_bench --benchmark_min_time=0.01 >/dev/null
    echo "benchmark smoke run: done"
    FRAMEINPUT_SUITE_BUILD=build/ci bash scripts/stages/x11.sh
}

step_wayland() {
    FRAMEINPUT_SUITE_BUILD=build/ci bash scripts/stages/wayland.sh
}

step_monitor() {
    FRAMEINPUT_SUITE_BUILD=build/ci bash scripts/stages/monitor.sh
}

step_windows() {
    bash scripts/stages/windows.sh
}

step_packages() {
    bash scripts/package.sh linux windows
}

# The closing line itself, checked in a throw-away copy of the tree with one failing test planted
# in it: the copy's run must still end with the line, count the failure, and exit non-zero.
step_summary() {
    local copy
    copy=$(mktemp -d)
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$copy'" EXIT
    # The tree as it is now, committed or not, without its builds.
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | xargs -0 cp --parents -t "$copy"
    cat >>"$copy/tests/object_test.cpp" <<'EOF'

TEST(PlantedFailure, FailsOnPurpose) { FAIL() << "planted by scripts/test-all.sh"; }
EOF
    local status=0
    FRAMEINPUT_STEPS=suite bash "$copy/scripts/test-all.sh" >"$copy/run.log" 2>&1 || status=$?
    local last
    last=$(tail -n 1 "$copy/run.log")
    echo "the planted run ended with \"$last\", exit status $status"
    [[ $last =~ ^[1-9][0-9]*\ passed,\ 1\ failed$ ]] && [ "$status" -ne 0 ]
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed_steps=()
for step in $steps; do
    if ! declare -F "step_$step" >/dev/null; then
        echo "unknown step '$step'; the steps are: $all_steps" >&2
        exit 2
    fi
    echo "== $step"
    # Each step stops at its own first error, but only the step.
    (
        set -e
        "step_$step"
    ) 2>&1 | tee "$logs/$step.log"
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
        echo "== $step failed (exit status $status)"
        failed_steps+=("$step")
        # A step that failed without a failing test of its own is one failure.
        if ! grep -Eq 'tests passed, [1-9][0-9]* tests failed out of' "$logs/$step.log"; then
            echo "step $step failed" >>"$logs/$step.log"
        fi
    fi
done

[ ${#failed_steps[@]} -eq 0 ] || echo "failed steps: ${failed_steps[*]}"
# With --repeat, CTest's summary counts each test once however often it ran.
cat "$logs"/*.log | awk '
    /tests passed, [0-9]+ tests failed out of [0-9]+/ { failed += $4; total += $NF }
    /^step [a-z]+ failed$/ { failed += 1; total += 1 }
    END { printf "%d passed, %d failed\n", total - failed, failed }'
[ ${#failed_steps[@]} -eq 0 ]
