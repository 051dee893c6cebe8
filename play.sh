#!/bin/sh
# Builds the game and starts it. High scores are kept in
# ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh
cmake -S . -B build -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorvel fontpair >/dev/null
exec sh scripts/launch.sh "$PWD/build/bin/quorvel" "$PWD/build/bin"
