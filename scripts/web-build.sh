#!/bin/sh
# Builds the web's programs with emscripten into build-web/cmake/ (the
# replay and the font generator for node, the game for the browser) and,
# as the build's target `site`, the site of static files in build-web/site/
# (platform/web/site.cmake).
#   web-build.sh          installs what is missing first (scripts/web-deps.sh)
set -eu
cd "$(dirname "$0")/.."
sh scripts/web-deps.sh "$@"
export NODE_PATH=/usr/share/nodejs
jobs=${QUORVEL_JOBS:-$(nproc)}
emcmake cmake -S . -B build-web/cmake -DQUORVEL_TESTS=OFF -DQUORVEL_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    >build-web/configure.log 2>&1 || {
    tail -n 20 build-web/configure.log >&2
    exit 1
}
cmake --build build-web/cmake -j"$jobs" >build-web/build.log 2>&1 || {
    grep -E 'error|Error' build-web/build.log | head -n 20 >&2
    echo "zindrako: the web build failed; all of it is in build-web/build.log" >&2
    exit 1
}
