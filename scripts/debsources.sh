#!/bin/sh
# Fetches the Debian sources of packages into a folder, from the archive's
# deb-src of the suites the machine installs from, adding a deb-src entry
# for them to apt first where there is none (scripts/web-deps.sh,
# scripts/windows-deps.sh).
#   debsources.sh FOLDER PACKAGE...
set -eu
dir=$1
shift

run=""
if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null 2>&1 && run="sudo"
fi
list=/etc/apt/sources.list.d/zindrako-src.sources
if [ ! -f "$list" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "zindrako: adding the archive's sources (deb-src) to apt" >&2
    from=/etc/apt/sources.list.d/debian.sources
    if [ -f "$from" ]; then
        # The main archive's stanza only: the security archive's
        # sources are not always served where its packages are.
        awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1' "$from" | sed 's/^Types:.*/Types: deb-src/' |
            $run tee "$list" >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' | $run tee /etc/apt/sources.list.d/zindrako-src.list >/dev/null
    fi
    $run apt-get update -qq
fi
(cd "$dir" && apt-get source -qq "$@" >/dev/null 2>&1) || {
    echo "zindrako: apt-get source $* failed" >&2
    exit 1
}
