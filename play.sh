#!/bin/sh
# Builds the game and starts it through the launcher that is installed as
# `zindrako`. High scores are kept in ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh
cmake -S . -B build -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorvel fontpair >/dev/null
ZINDRAKO_PROGRAM="$PWD/build/bin/quorvel" ZINDRAKO_FONTS="$PWD/build/bin" \
    exec sh scripts/launch.sh
