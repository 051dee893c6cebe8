#!/bin/sh
# Builds the game, then runs the built zindrako, the same program that is
# installed as `zindrako`, with the arguments given (./play.sh --help,
# ./play.sh stats, ./play.sh drill). High scores are kept in
# ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako. ./play.sh web serves the
# game for the browser instead; ./play.sh serve builds that first too;
# ./play.sh windows builds the Windows zip and installer.
set -eu
cd "$(dirname "$0")"
# ./play.sh web [--port N]: the game in the browser, served from build-web/site/.
if [ "${1:-}" = "web" ]; then
    shift
    exec sh scripts/web-play.sh "$@"
fi
# ./play.sh windows: the Windows programs, their zip and their installer,
# cross-built in build-windows/ (scripts/windows-build.sh).
if [ "${1:-}" = "windows" ]; then
    echo "zindrako: building the Windows programs in build-windows/ (a few minutes the first time)" >&2
    exec sh scripts/windows-build.sh
fi
# ./play.sh serve [--data DIR] ...: the class on the network serves the
# site, built first as for ./play.sh web.
if [ "${1:-}" = "serve" ]; then
    echo "zindrako: building the site in build-web/site/ (a few minutes the first time)" >&2
    sh scripts/web-build.sh
fi
echo "zindrako: checking the packages the build needs" >&2
sh scripts/deps.sh
echo "zindrako: building the game in build/ (a minute the first time)" >&2
cmake -S . -B build -DQUORVEL_TESTS=OFF >/dev/null
if ! cmake --build build -j"$(nproc)" --target zindrako quorvel quorvel-replay quorvel-stats quorvel-serve fontpair >build/play.log 2>&1; then
    tail -n 20 build/play.log >&2
    echo "zindrako: the build failed; all of it is in build/play.log" >&2
    exit 1
fi
echo "zindrako: running build/bin/zindrako${*:+ $*}" >&2
exec build/bin/zindrako "$@"
