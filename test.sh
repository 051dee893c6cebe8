#!/bin/sh
# Builds everything and runs every test: the formatting of the sources, the
# fuzz targets for half a minute each, then the whole suite as built for
# players and again with the address and undefined-behaviour sanitizers.
# Every build treats warnings as errors.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh --test
jobs=$(nproc)

# Every C++ source as .clang-format writes it.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
    echo "test.sh: not a git checkout; formatting not checked" >&2
fi

# The fuzz targets: their seed corpora, then half a minute each.
sh fuzz/run.sh 30

# The web build: the replay built for node, which the suite compares with
# the native one, and the site.
sh scripts/web-build.sh --test

cmake -S . -B build -DQUORVEL_TESTS=ON -DQUORVEL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DQUORVEL_TESTS=ON -DQUORVEL_WERROR=ON -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
