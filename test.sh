#!/bin/sh
# Builds everything and runs every test: the fuzz targets for half a minute
# each, the tick source under the thread sanitizer, then the whole suite as
# built for players and again with the address and undefined-behaviour
# sanitizers.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh --test
jobs=$(nproc)

# The fuzz targets: their seed corpora, then half a minute each.
sh fuzz/run.sh 30

# The tick source and the game's tick handler under the thread sanitizer.
cmake -S . -B build-tsan -DQUORVEL_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target platform_sdl_test tickrace_test
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" build-tsan/bin/platform_sdl_test
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" build-tsan/bin/tickrace_test

cmake -S . -B build -DQUORVEL_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DQUORVEL_TESTS=ON -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
