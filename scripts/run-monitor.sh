#!/usr/bin/env bash
# The main job: builds frameinput-monitor and shows what the library reports, frame by frame.
# Live from this machine's keyboard and mouse where a display serves and the native platform is
# built (Wayland where WAYLAND_DISPLAY is set, else X11); otherwise it replays the bundled
# recording and draws its timeline.
# Usage: scripts/run-monitor.sh [monitor options, e.g. --json or --frames 600]
set -euo pipefail
cd "$(dirname "$0")/.."

# xfonts-base: the "fixed" font that the Wayland window reads its text from (zlib unpacks it).
scripts/install-deps.sh cmake ninja-build g++ pkg-config libxcb1-dev libxcb-xinput-dev \
    libwayland-dev wayland-protocols zlib1g-dev xfonts-base

build=build/monitor-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=OFF \
    -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_INSTALL=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target frameinput-monitor >/dev/null
monitor=$build/tools/monitor/frameinput-monitor

if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -e "$build/tools/monitor/wayland-library.txt" ]; then
    if probe=$("$monitor" --frames 1 2>&1 >/dev/null); then
        exec "$monitor" "$@"
    fi
    echo "live input on Wayland unavailable (${probe#frameinput-monitor: }); replaying the bundled recording"
elif [ -n "${DISPLAY:-}" ] && [ -e "$build/tools/monitor/native-library.txt" ]; then
    # One live frame first: if the display or the devices refuse, say why and replay instead.
    if probe=$("$monitor" --frames 1 2>&1 >/dev/null); then
        exec "$monitor" "$@"
    fi
    echo "live input unavailable (${probe#frameinput-monitor: }); replaying the bundled recording"
elif [ -n "${DISPLAY:-}" ]; then
    echo "this build has no native platform library; replaying the bundled recording"
else
    echo "no display (neither WAYLAND_DISPLAY nor DISPLAY is set); replaying the bundled recording"
fi
timeline=$build/typing.svg
"$monitor" --replay tools/monitor/recordings/typing.firec --timeline "$timeline" "$@"
echo "timeline of the recording: $timeline"
