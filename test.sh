#!/bin/sh
# Builds everything and runs every test: the formatting of the sources, the
# fuzz targets for half a minute each, the web build, and the builds of
# CMakePresets.json: every build type with gcc and with clang, the whole
# suite once (gcc, RelWithDebInfo, in build/) and again with the address and
# undefined-behaviour sanitizers. Every build treats warnings as errors.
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

# The Windows build: the programs cross-built with MinGW-w64, the zip and
# the installer (scripts/windows-build.sh), which the suite compares with
# the native replay under wine; their unit tests under wine at the end.
sh scripts/windows-build.sh --test

# The build matrix of CMakePresets.json, a workflow a build: Debug,
# RelWithDebInfo and Release with gcc and with clang, each with the tests and
# warnings as errors, since each compiler and each optimisation level warns
# of different things, and the sanitizer build. The whole suite runs in
# build/ (gcc, RelWithDebInfo) and in build-asan/; the others are only built.
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs"
for preset in $(cmake --workflow --list-presets | sed -n 's/^  "\(.*\)"$/\1/p'); do
    cmake --workflow --preset "$preset"
done

# The unit tests of the Windows build, under wine (ctest runs each through
# scripts/wine-run.sh).
ctest --test-dir build-windows/cmake -j"$jobs" --output-on-failure
