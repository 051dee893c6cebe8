#!/bin/sh
# Builds everything and runs every test: the fuzz targets for half a minute
# each, then the whole suite as built for players and again with the address
# and undefined-behaviour sanitizers.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh --test
jobs=$(nproc)

# The fuzz targets: their seed corpora, then half a minute each.
sh fuzz/run.sh 30

cmake -S . -B build -DQUORVEL_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DQUORVEL_TESTS=ON -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
