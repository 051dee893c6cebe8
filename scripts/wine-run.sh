#!/bin/sh
# Runs a Windows program under wine: quietly, in the prefix WINEPREFIX names
# or else in build-windows/wine/ of the checkout (made on first use), so
# that nothing is kept outside the build folder.
#   wine-run.sh PROGRAM.exe ARGUMENTS...
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine
fi
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Once, whoever comes first; parallel tests wait for it.
    mkdir -p "$WINEPREFIX"
    flock "$WINEPREFIX/.made" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }'
fi
exec wine "$@"
