#!/usr/bin/env bash
# Makes the release archives with CPack and tries each one as a user would: unpacked into a fresh
# folder, an outside host is built against it and run (the Windows ones under Wine).
#   Linux:   dist/frameinput-<version>-linux-x86_64.tar.gz and dist/frameinput_<version>_amd64.deb
#   Windows: dist/frameinput-<version>-windows-i686.zip and dist/frameinput-<version>-windows-x86_64.zip
# Usage: scripts/package.sh [linux] [windows]   (both when none is named)
# Every library of the platform is asked for by name: a release never lacks one for a missing
# package.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/packages.sh
. scripts/lib/packages.sh

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux windows)
dist=$PWD/dist
mkdir -p "$dist"
jobs=$(nproc)

# package DIR [CMAKE ARGS...]: a release build of the libraries (and, on Linux, the monitor),
# packed by CPack into dist/.
package() {
    local dir=$PWD/$1
    shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAMEINPUT_BUILD_TESTS=OFF \
        -DFRAMEINPUT_BUILD_BENCH=OFF -DFRAMEINPUT_BUILD_EXAMPLES=OFF "$@" >/dev/null
    if ! cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1; then
        tail -n 40 "$dir/build.log"
        return 1
    fi
    (cd "$dir" && cpack -B "$dir/cpack" >/dev/null 2>&1) || (cd "$dir" && cpack -B "$dir/cpack")
    local archive
    for archive in "$dir"/cpack/*.tar.gz "$dir"/cpack/*.deb "$dir"/cpack/*.zip; do
        [ -e "$archive" ] || continue
        cp "$archive" "$dist/"
        echo "made dist/$(basename "$archive")"
    done
}

# check ARCHIVE [CMAKE ARGS...]: the archive test, in a folder of its own under build/.
check() {
    local archive=$1
    shift
    cmake -DARCHIVE="$archive" -DWORK="$PWD/build/archive-check/$(basename "$archive")" \
        -DSOURCE="$PWD" -DGENERATOR=Ninja "$@" -P tests/check_archive.cmake
}

version=$(sed -n 's/^#define FRAMEINPUT_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
    include/frameinput/frameinput.h | paste -sd.)

for target in "${targets[@]}"; do
    case $target in
    linux)
        install_packages build x11 wayland packaging
        package build/package-linux -DFRAMEINPUT_X11=ON -DFRAMEINPUT_WAYLAND=ON \
            -DFRAMEINPUT_BUILD_TOOLS=ON
        rm -f "$dist"/*.sha256
        check "$dist/frameinput-$version-linux-x86_64.tar.gz"
        check "$dist/frameinput_${version}_amd64.deb"
        ;;
    windows)
        install_packages build mingw wine
        for arch in i686 x86_64; do
            package "build/package-win-$arch" -DFRAMEINPUT_WIN32=ON -DFRAMEINPUT_BUILD_TOOLS=OFF \
                -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake"
        done
        rm -f "$dist"/*.sha256
        export -f check
        export version
        # shellcheck disable=SC2016 # expanded by the inner shell
        scripts/with-wine.sh bash -c '
            set -e
            for arch in i686 x86_64; do
                check "$PWD/dist/frameinput-$version-windows-$arch.zip" \
                    -DTOOLCHAIN="$PWD/cmake/toolchains/mingw-$arch.cmake" -DEMULATOR=wine
            done'
        ;;
    *)
        echo "usage: $0 [linux] [windows]" >&2
        exit 2
        ;;
    esac
done
echo "release archives tested: $(cd "$dist" && ls | tr '\n' ' ')"
