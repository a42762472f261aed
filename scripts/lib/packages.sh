# shellcheck shell=bash
# Sourced by the scripts: the Debian packages of each part of the project, in named groups, so that
# each package is named here only. (The native libraries' packages are also registered with their
# pkg-config modules in src/CMakeLists.txt, for configure to name what is missing.)
#
# packages GROUP...: prints the packages of the groups, one a line.
# install_packages GROUP...: installs those that are missing (scripts/install-deps.sh).

declare -A FRAMEINPUT_PACKAGE_GROUPS=(
    # Configure and build the libraries.
    [build]="cmake ninja-build g++ pkg-config"
    # The native Linux libraries.
    [x11]="libxcb1-dev libxcb-xinput-dev"
    [wayland]="libwayland-dev wayland-protocols"
    # The test suite (python3 reads the monitor's timeline back) and the benchmarks.
    [tests]="libgtest-dev libgmock-dev python3"
    [bench]="libbenchmark-dev"
    # A virtual X display, and input injected into it through XTest (the X11 tests, the monitor's
    # live runs, the Windows programs under Wine).
    [xvfb]="xvfb xauth"
    [xtest]="libxcb-xtest0-dev"
    # Headless sway and its keymaps, for the Wayland tests.
    [sway]="libxkbcommon-dev xkb-data sway"
    # sway's X server, for the X11 library's tests under Xwayland.
    [xwayland]="xwayland"
    # A QEMU guest for the tests that need real kernel input devices: Debian's kernel booted under
    # TCG from a busybox initramfs (modprobe reads its module order), udev inside, and X.org on
    # the dummy video driver with the libinput driver, and seatd for sway there.
    [guest]="qemu-system-x86 linux-image-amd64 busybox-static kmod udev xserver-xorg-core
        xserver-xorg-input-libinput xserver-xorg-video-dummy seatd"
    # What the GNOME and KDE compositors' tests share: a session bus of their own (dbus-daemon),
    # and the client the tests speak to it with (sd-bus).
    [desktops]="dbus-daemon libsystemd-dev"
    # Headless mutter, injected through its remote-desktop session on that bus.
    [mutter]="mutter"
    # Headless KWin, and the description of its fake-input protocol the tests inject through.
    [kwin]="kwin-wayland plasma-wayland-protocols"
    # The example hosts' window libraries.
    [examples]="libsdl2-dev libglfw3-dev"
    # The monitor's Wayland window draws its text from xfonts-base's "fixed" font, gzip-compressed
    # (zlib).
    [monitor]="zlib1g-dev xfonts-base"
    # The recording parser's fuzzer.
    [fuzz]="clang libclang-rt-14-dev"
    # The Debian package's run-time dependencies, read from the binaries.
    [packaging]="dpkg-dev file"
    # The Windows cross builds, the GoogleTest sources they compile, and Wine to run them (32-bit
    # Wine for i686, the one that tells the calling conventions apart).
    [mingw]="g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest gcc libc6-dev"
    [wine]="wine wine64 wine32:i386"
)

packages() {
    local group
    for group in "$@"; do
        if [ -z "${FRAMEINPUT_PACKAGE_GROUPS[$group]+set}" ]; then
            echo "no package group '$group'" >&2
            return 2
        fi
        # shellcheck disable=SC2086 # one package a word
        printf '%s\n' ${FRAMEINPUT_PACKAGE_GROUPS[$group]}
    done
}

install_packages() {
    local names
    names=$(packages "$@") || return
    # shellcheck disable=SC2086 # one package a word
    "$(dirname "${BASH_SOURCE[0]}")/../install-deps.sh" $names
}
