#!/usr/bin/env bash
# Runs a command with a quiet, private Wine: a fresh prefix in a temporary folder, its wineserver
# started before the command and stopped after, whatever the command's outcome.
# Usage: scripts/with-wine.sh COMMAND [ARG...]
# The command sees WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES; a DISPLAY set by the caller reaches
# Wine's desktop process too, since the prefix is made under it.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/frameinput-wine.XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
# No prompt to install .NET or Gecko: nothing may wait for an answer.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wine's helper processes inherit the standard streams of whatever starts them; started here with
# all three detached, none of them can hold a pipe of the caller (CTest, a $(...)) open.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot -i </dev/null >/dev/null 2>&1
# A crashing program would otherwise open a dialog and wait forever for a click.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
# Without a window manager, focus moves only when the program itself asks for it.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1

"$@"
