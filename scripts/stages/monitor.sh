#!/usr/bin/env bash
# The monitor and its recordings: the monitor's suite with its live path compiled (xcb) and its
# timeline read back as XML (python3), live runs on Xvfb (on the scripted library, and on the
# native one where it is built), and the recording parser fuzzed for a bounded time
# (FRAMEINPUT_FUZZ_SECONDS, default 60).
# Usage: scripts/stages/monitor.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=../lib/packages.sh
. scripts/lib/packages.sh
# shellcheck source=../lib/stage.sh
. scripts/lib/stage.sh
install_packages build tests x11 fuzz xvfb

# FRAMEINPUT_SUITE_BUILD names a build whose whole suite has already run, the monitor's tests
# with it (scripts/test-all.sh): the stage then adds only what the suite does not do.
build=${FRAMEINPUT_SUITE_BUILD:-build/monitor}
if [ -z "${FRAMEINPUT_SUITE_BUILD:-}" ]; then
    stage_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=ON \
        -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_BUILD_BENCH=OFF
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" \
        -R 'frameinput_monitor|Monitor|BundledRecording'
fi

monitor=$build/tools/monitor/frameinput-monitor
# Live runs on a display of the stage's own. Nothing types, so a run only has to open its window,
# acquire both devices, run its frames and stop cleanly. The scripted library stands in for the
# native one first, so the window and the frame loop are tested on every build.
# shellcheck source=../lib/xvfb.sh
. scripts/lib/xvfb.sh
xvfb_work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$xvfb_work"' EXIT
start_xvfb "$xvfb_work"
live_run() {
    DISPLAY=$XVFB_DISPLAY "$monitor" --frames 30 --rate 120 "$@" >"$build/live.txt"
    grep -q "stopped after 30 frames" "$build/live.txt"
}
live_run --library "$(ls "$build"/src/libframeinput-scripted.so.[0-9]*[0-9] | head -n1)"
echo "live monitor on the scripted library: 30 frames on Xvfb $XVFB_DISPLAY"
if [ -e "$build/tools/monitor/native-library.txt" ]; then
    live_run
    echo "live monitor on the native library: 30 frames on Xvfb $XVFB_DISPLAY"
else
    echo "live monitor on the native library skipped: this build has none (no X11 backend)"
fi
stop_xvfb
trap - EXIT
rm -rf "$xvfb_work"

# The parser reads untrusted text: fuzz it with the sanitizers, from the checked-in seeds.
fuzzer=$build/recording_parser_fuzz
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Iinclude -Isrc tests/fuzz/recording_parser_fuzz.cpp src/platform/scripted/replay_parser.cpp \
    src/platform/scripted/replay.cpp src/platform/scripted/scripted_platform.cpp \
    src/platform/emulated/emulated_directinput.cpp -o "$fuzzer"
corpus=$build/fuzz-corpus
mkdir -p "$corpus"
"$fuzzer" -max_total_time="${FRAMEINPUT_FUZZ_SECONDS:-60}" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -dict=tests/fuzz/recording.dict -print_final_stats=1 \
    "$corpus" tests/fuzz/corpus 2>"$build/fuzz.log" || {
    tail -40 "$build/fuzz.log"
    exit 1
}
grep -E '^stat::number_of_executed_units' "$build/fuzz.log" || true
echo "recording parser fuzzed for ${FRAMEINPUT_FUZZ_SECONDS:-60} s without a fault"
