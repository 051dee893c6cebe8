#!/bin/sh
# Builds everything and runs every test: the formatting of the sources, the
# fuzz targets for half a minute each, the web build, every build type with
# gcc and with clang, the whole suite once (gcc, RelWithDebInfo, in build/)
# and again with the address and undefined-behaviour sanitizers. Every build
# treats warnings as errors.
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

# The build matrix: Debug, RelWithDebInfo and Release with gcc and with
# clang, each with the tests and warnings as errors, since each compiler and
# each optimisation level warns of different things. build/ is gcc's
# RelWithDebInfo, where the suite runs; the other five are only built.
#   build DIR COMPILER TYPE [CMAKE OPTIONS...]
build() {
    dir=$1 cxx=$2 type=$3
    shift 3
    CXX=$cxx cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DQUORVEL_TESTS=ON -DQUORVEL_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}
build build g++ RelWithDebInfo
ctest --test-dir build --output-on-failure -j"$jobs"
for compiler in gcc:g++ clang:clang++; do
    for type in Debug RelWithDebInfo Release; do
        case "$compiler $type" in
            "gcc:g++ RelWithDebInfo") ;;
            *) build "build-${compiler%:*}-$type" "${compiler#*:}" $type ;;
        esac
    done
done

build build-asan g++ Debug -DQUORVEL_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure -j"$jobs"
