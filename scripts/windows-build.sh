#!/bin/sh
# Builds the Windows programs with MinGW-w64 (cmake/mingw-w64.cmake) into
# build-windows/cmake/, statically linked, each one .exe that needs nothing
# beside it.
#   windows-build.sh              installs what is missing first (scripts/windows-deps.sh)
#   windows-build.sh --test       with the tests, which ctest runs under wine:
#                                 ctest --test-dir build-windows/cmake
#   windows-build.sh [--test] TARGET...   only those targets
set -eu
cd "$(dirname "$0")/.."
tests=OFF
if [ "${1:-}" = "--test" ]; then
    tests=ON
    shift
fi
if [ "$tests" = ON ]; then
    sh scripts/windows-deps.sh --test
else
    sh scripts/windows-deps.sh
fi
jobs=${QUORVEL_JOBS:-$(nproc)}
out=build-windows
cmake -S . -B $out/cmake --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=$tests \
    -DQUORVEL_WERROR=ON >$out/configure.log 2>&1 || {
    tail -n 20 $out/configure.log >&2
    exit 1
}
targets=""
for t in "$@"; do targets="$targets --target $t"; done
# shellcheck disable=SC2086
cmake --build $out/cmake -j"$jobs" $targets >$out/build.log 2>&1 || {
    grep -E 'error|Error' $out/build.log | head -n 20 >&2
    echo "zindrako: the Windows build failed; all of it is in $out/build.log" >&2
    exit 1
}
[ -n "$targets" ] && exit 0

# The zip and the installer of the programs.
version=$(sed -n 's/^project(zindrako VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zindrako-$version-windows-x64
stage=$out/stage/$name
rm -rf $out/stage
cmake --install $out/cmake --prefix "$stage" --strip >/dev/null
rm -f $out/$name.zip
(cd $out/stage && zip -qrX ../$name.zip $name)
# The uninstaller removes what was installed, deepest first, and nothing else.
(
    cd "$stage"
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
) >$out/stage/files.nsh
makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DFILES="$PWD/$out/stage/files.nsh" \
    -DOUTFILE="$PWD/$out/zindrako-$version-setup.exe" packaging/windows/zindrako.nsi >$out/nsis.log 2>&1 || {
    tail -n 20 $out/nsis.log >&2
    echo "zindrako: making the installer failed; all of it is in $out/nsis.log" >&2
    exit 1
}
echo "zindrako: $out/$name.zip and $out/zindrako-$version-setup.exe" >&2
