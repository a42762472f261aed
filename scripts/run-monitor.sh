#!/usr/bin/env bash
# The main job: builds frameinput-monitor and shows what the library reports, frame by frame.
# Live from this machine's keyboard and mouse where a display serves and the native platform is
# built (Wayland where WAYLAND_DISPLAY is set, else X11); otherwise it replays the bundled
# recording and draws its timeline.
# Usage: scripts/run-monitor.sh [monitor options, e.g. --json or --frames 600]
#        scripts/run-monitor.sh --replay FILE [options]   replays FILE, its timeline beside it
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything the live monitor needs: the build tools, the xcb and XInput 2 files that the X11
# library is built on (and the monitor's own window), Wayland's for the Wayland library, and
# xfonts-base: the "fixed" font that the Wayland window reads its text from (zlib unpacks it).
scripts/install-deps.sh cmake ninja-build g++ pkg-config libxcb1-dev libxcb-xinput-dev \
    libwayland-dev wayland-protocols zlib1g-dev xfonts-base ||
    echo "could not install every package; building with what this machine has"

build=build/monitor-run
configure() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEINPUT_BUILD_TESTS=OFF \
        -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_TOOLS=ON -DFRAMEINPUT_INSTALL=OFF "$@"
}
# A native library whose packages are missing stops configure with their names: keep what the
# configure said, and build without that library.
native_missing=
for without in "" "-DFRAMEINPUT_WAYLAND=OFF" "-DFRAMEINPUT_X11=OFF" \
    "-DFRAMEINPUT_X11=OFF -DFRAMEINPUT_WAYLAND=OFF"; do
    # shellcheck disable=SC2086 # one or two options, split on purpose
    if log=$(configure $without 2>&1); then
        break
    fi
    said=$(printf '%s\n' "$log" | sed -n '/frameinput:/,/^$/p' | tr -s ' \n' ' ')
    said=${said#*frameinput: }
    [ -z "$native_missing" ] && native_missing=${said% }
    rm -rf "$build"
done
if [ -n "$native_missing" ]; then
    missing=()
    for package in pkg-config libxcb1-dev libxcb-xinput-dev libwayland-dev wayland-protocols; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] || native_missing="missing ${missing[*]}: $native_missing"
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
