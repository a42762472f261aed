#!/usr/bin/env bash
# Installs the Debian packages that the given commands need, only where one is missing; a package
# of another architecture (wine32:i386) adds that architecture first.
# Usage: scripts/install-deps.sh PACKAGE...   (runs apt-get as root, or through sudo)
# The scripts name their packages by group: scripts/lib/packages.sh.
set -euo pipefail

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
for package in "${missing[@]}"; do
    case $package in
    *:*)
        architecture=${package#*:}
        if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
            echo "adding the $architecture architecture for $package"
            "${as_root[@]}" dpkg --add-architecture "$architecture"
        fi
        ;;
    esac
done
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null
