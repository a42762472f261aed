#!/usr/bin/env bash
# The main job: builds frameinput-monitor and shows what the library reports, frame by frame.
# Live from this machine's keyboard and mouse where a display serves and the native platform is
# built (Wayland where WAYLAND_DISPLAY is set, else X11); otherwise it replays the bundled
# recording and draws its timeline.
# Usage: scripts/run-monitor.sh [monitor options, e.g. --json or --frames 600]
#        scripts/run-monitor.sh --replay FILE [options]   replays FILE, its timeline beside it
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=lib/packages.sh
. scripts/lib/packages.sh
# Everything the live monitor needs: the build tools, the native libraries' packages (xcb and
# XInput 2 for X11, which the monitor's own window needs too; Wayland's), and the Wayland window's
# font.
install_packages build x11 wayland monitor ||
    echo "could not install every package; building with what this machine has"

# Each native library is built where its packages are (AUTO; named, so that an OFF left in the
# build's cache by an earlier run does not stay). Configure lists the ones it left out, and the
# packages that would build them, in frameinput-backends.txt.
build=build/monitor-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=OFF \
    -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_INSTALL=OFF \
    -DFRAMEINPUT_X11=AUTO -DFRAMEINPUT_WAYLAND=AUTO >/dev/null
native_missing=
while read -r name state _ packages; do
    if [ "$state" = missing ]; then
        native_missing+="${native_missing:+; }the $name library needs $packages"
    fi
done < <(grep -v '^#' "$build/frameinput-backends.txt")
if [ -n "$native_missing" ]; then
    echo "a native library cannot be built: $native_missing"
fi
cmake --build "$build" --parallel "$(nproc)" --target frameinput-monitor >/dev/null
monitor=$build/tools/monitor/frameinput-monitor

# A recording named on the command line is replayed as asked, its timeline beside it unless a
# --timeline is given too.
replay=
timeline=
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case ${args[i]} in
    --replay) replay=${args[i + 1]:-} ;;
    --timeline) timeline=${args[i + 1]:-} ;;
    esac
done
if [ -n "$replay" ]; then
    extra=()
    if [ -z "$timeline" ]; then
        timeline=${replay%.firec}.svg
        extra=(--timeline "$timeline")
    fi
    echo "replaying $replay"
    "$monitor" "$@" "${extra[@]}"
    echo "timeline of $replay: $timeline"
    exit 0
fi

if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -e "$build/tools/monitor/wayland-library.txt" ]; then
    if probe=$("$monitor" --frames 1 2>&1 >/dev/null); then
        exec "$monitor" "$@"
    fi
    echo "live input on Wayland unavailable (${probe#frameinput-monitor: }); replaying the bundled recording"
elif [ -z "${DISPLAY:-}" ]; then
    echo "no display (neither WAYLAND_DISPLAY nor DISPLAY is set); replaying the bundled recording"
elif [ ! -e "$build/tools/monitor/native-library.txt" ]; then
    echo "this build has no X11 library${native_missing:+ ($native_missing)}; replaying the bundled recording"
else
    # One live frame first: if the display or the devices refuse, say why and replay instead.
    if probe=$("$monitor" --frames 1 2>&1 >/dev/null); then
        exec "$monitor" "$@"
    fi
    echo "live input unavailable (${probe#frameinput-monitor: }); replaying the bundled recording"
fi
recording=tools/monitor/recordings/typing.firec
timeline=$build/typing.svg
"$monitor" --replay "$recording" --timeline "$timeline" "$@"
echo "timeline of $recording: $timeline"
