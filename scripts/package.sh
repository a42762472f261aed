#!/usr/bin/env bash
# Makes the release archives and the Debian packages, and tries each one as a user would: an
# outside host is built against it, unpacked into a fresh folder or installed, and run (the
# Windows ones under Wine). Every binary in them is stripped; its debug information is kept apart.
#   linux:   dist/frameinput-<version>-linux-x86_64.tar.gz, its debug files in
#            dist/frameinput-<version>-linux-x86_64-debug.tar.gz, and the Debian packages
#            libframeinput1, libframeinput-dev and frameinput-tools (and their -dbgsym packages),
#            built with dpkg-buildpackage from debian/ and checked with lintian
#   windows: dist/frameinput-<version>-windows-<arch>.zip and -<arch>-debug.zip, for i686 and
#            x86_64
# Usage: scripts/package.sh [linux] [windows]   (both when none is named)
# Every library the backend registry has for the platform is asked for by name: a release never
# lacks one for a missing package, and a new backend needs no change here.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/packages.sh
. scripts/lib/packages.sh

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux windows)
for target in "${targets[@]}"; do
    case $target in
    linux | windows) ;;
    *)
        echo "usage: $0 [linux] [windows]" >&2
        exit 2
        ;;
    esac
done
dist=$PWD/dist
mkdir -p "$dist"
jobs=$(nproc)
version=$(sed -n 's/^#define FRAMEINPUT_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
    include/frameinput/frameinput.h | paste -sd.)

# native_options DIR: -D<option>=ON for every library the registry of the build in DIR has for
# the build's platform.
native_options() {
    awk '!/^#/ && $3 != "-" && $2 != "unsupported" { print "-D" $3 "=ON" }' \
        "$1/frameinput-backends.txt"
}

# missing_packages DIR: the Debian packages that the libraries left out of that build need.
missing_packages() {
    awk '$2 == "missing" { for (i = 4; i <= NF; i++) print $i }' "$1/frameinput-backends.txt"
}

# backend_packages DIR: the Debian packages the libraries of that build are built on.
backend_packages() {
    local name
    for name in $(awk '$2 == "built" { print $1 }' "$1/frameinput-backends.txt"); do
        sed -n "s/^set(FRAMEINPUT_BACKEND_${name}_PACKAGES \"\(.*\)\")\$/\1/p" \
            "$1/frameinput-backends.cmake" | tr ';' '\n'
    done | sed '/^$/d' | sort -u
}

# release_build DIR [CMAKE ARGS...]: a release build with debug information of every library the
# platform has (the packages they need installed first), and of the monitor where it builds.
release_build() {
    local dir=$PWD/$1
    shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-g \
        -DCMAKE_CXX_FLAGS=-g -DFRAMEINPUT_BUILD_TESTS=OFF -DFRAMEINPUT_BUILD_BENCH=OFF \
        -DFRAMEINPUT_BUILD_EXAMPLES=OFF -DFRAMEINPUT_RELOCATABLE_PKG_CONFIG=ON "$@" >/dev/null
    local missing
    missing=$(missing_packages "$dir")
    # shellcheck disable=SC2086 # one package a word
    [ -z "$missing" ] || scripts/install-deps.sh $missing
    # shellcheck disable=SC2046 # one option a word
    cmake -S . -B "$dir" $(native_options "$dir") >/dev/null
    if ! cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1; then
        tail -n 40 "$dir/build.log"
        return 1
    fi
}

# split_debug TREE DEBUG_TREE OBJCOPY: moves the debug information of every ELF and PE file in
# TREE into a file of the same path plus .debug under DEBUG_TREE, and leaves the file stripped,
# with a debug link to that file: unpacked over the release, it lies beside the binary, where
# debuggers look for it.
split_debug() {
    local tree=$1 debug=$2 objcopy=$3 file
    while IFS= read -r -d '' file; do
        case $(file -b "$file") in
        ELF* | PE32*) ;;
        *) continue ;;
        esac
        local target=$debug/${file#"$tree"/}.debug
        mkdir -p "$(dirname "$target")"
        "$objcopy" --only-keep-debug "$file" "$target"
        "$objcopy" --strip-unneeded --add-gnu-debuglink="$target" "$file"
        chmod -x "$target"
    done < <(find "$tree" -type f -print0)
}

# release_archives DIR NAME FORMAT OBJCOPY: installs the build in DIR and writes
# dist/NAME.FORMAT (stripped) and dist/NAME-debug.FORMAT (its debug files), each with NAME as its
# top folder.
release_archives() {
    local dir=$PWD/$1 name=$2 format=$3 objcopy=$4
    local stage=$dir/stage debug=$dir/stage-debug
    rm -rf "$stage" "$debug"
    cmake --install "$dir" --prefix "$stage/$name" >/dev/null
    split_debug "$stage/$name" "$debug/$name" "$objcopy"
    local tree archive
    for tree in "$stage" "$debug"; do
        archive=$dist/$name.$format
        [ "$tree" = "$stage" ] || archive=$dist/$name-debug.$format
        rm -f "$archive"
        if [ "$format" = zip ]; then
            (cd "$tree" && cmake -E tar cf "$archive" --format=zip "$name")
        else
            tar -C "$tree" --owner=0 --group=0 --numeric-owner -czf "$archive" "$name"
        fi
        echo "made dist/$(basename "$archive")"
    done
}

# debian_packages BUILD: the Debian packages, built by dpkg-buildpackage from debian/ in a copy
# of the tree (it writes beside the tree it builds). Its Build-Depends gain the packages of every
# library the registry built in BUILD, so that a new backend's are there too. lintian checks them
# and prints what it finds; an error fails the step.
debian_packages() {
    local work=$PWD/build/package-deb
    local tree=$work/frameinput-$version
    rm -rf "$work"
    mkdir -p "$tree"
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | xargs -0 cp --parents -t "$tree"
    local changelog_version
    changelog_version=$(cd "$tree" && dpkg-parsechangelog -S Version)
    if [ "$changelog_version" != "$version" ]; then
        echo "debian/changelog is at $changelog_version, the library at $version" >&2
        return 1
    fi
    local package
    for package in $(backend_packages "$1"); do
        grep -Eq "^( |Build-Depends: )$package,\$" "$tree/debian/control" ||
            sed -i "/^Build-Depends:/a\\ $package," "$tree/debian/control"
    done
    if ! (cd "$tree" && dpkg-buildpackage -b -uc -us -j"$jobs") >"$work/build.log" 2>&1; then
        tail -n 40 "$work/build.log" >&2
        return 1
    fi
    local deb
    for deb in "$work"/*.deb; do
        cp "$deb" "$dist/"
        echo "made dist/$(basename "$deb")"
    done
    echo "lintian:"
    lintian --fail-on error "$work"/*.deb
    echo "lintian: no error"
}

for target in "${targets[@]}"; do
    case $target in
    linux)
        # The monitor's packages too: the Debian packages are built with its font.
        install_packages build packaging monitor
        rm -f "$dist"/*.deb "$dist"/*linux*
        release_build build/package-linux -DFRAMEINPUT_BUILD_TOOLS=ON
        release_archives build/package-linux "frameinput-$version-linux-x86_64" tar.gz objcopy
        debian_packages build/package-linux
        cmake -DARCHIVE="$dist/frameinput-$version-linux-x86_64.tar.gz" \
            -DDEBUG_ARCHIVE="$dist/frameinput-$version-linux-x86_64-debug.tar.gz" \
            -DWORK="$PWD/build/archive-check/linux" -DSOURCE="$PWD" -DGENERATOR=Ninja \
            -P tests/check_archive.cmake
        debs=$(printf '%s;' "$dist"/*.deb)
        cmake -DPACKAGES="${debs%;}" -DWORK="$PWD/build/archive-check/debian" \
            -DSOURCE="$PWD" -DGENERATOR=Ninja -P tests/check_debian_packages.cmake
        ;;
    windows)
        install_packages build mingw wine xvfb
        rm -f "$dist"/*windows*
        for arch in i686 x86_64; do
            toolchain=$PWD/cmake/toolchains/mingw-$arch.cmake
            release_build "build/package-win-$arch" -DFRAMEINPUT_BUILD_TOOLS=OFF \
                -DCMAKE_TOOLCHAIN_FILE="$toolchain"
            release_archives "build/package-win-$arch" "frameinput-$version-windows-$arch" zip \
                "$arch-w64-mingw32-objcopy"
        done
        # The minimal examples open the real keyboard and mouse, which Wine serves on a display.
        # shellcheck source=lib/xvfb.sh
        . scripts/lib/xvfb.sh
        xvfb_work=$(mktemp -d)
        # shellcheck disable=SC2064 # the folder is known now
        trap "stop_xvfb; rm -rf '$xvfb_work'" EXIT
        start_xvfb "$xvfb_work"
        export DISPLAY=$XVFB_DISPLAY version
        # shellcheck disable=SC2016 # expanded by the inner shell
        scripts/with-wine.sh bash -c '
            set -e
            for arch in i686 x86_64; do
                name=frameinput-$version-windows-$arch
                cmake -DARCHIVE="$PWD/dist/$name.zip" -DDEBUG_ARCHIVE="$PWD/dist/$name-debug.zip" \
                    -DWORK="$PWD/build/archive-check/windows-$arch" -DSOURCE="$PWD" \
                    -DGENERATOR=Ninja -DSYSTEM_PROCESSOR=$arch -DEMULATOR=wine \
                    -P tests/check_archive.cmake
            done'
        stop_xvfb
        unset DISPLAY
        ;;
    esac
done
echo "release archives and packages tested: $(cd "$dist" && ls | tr '\n' ' ')"
