#!/bin/sh
# Installs what the Windows build needs and builds its libraries, once:
# MinGW-w64, wine and NSIS from Debian's archive, the sources of SDL2, zlib
# and libpng from Debian's archive (a deb-src entry for the suites the
# machine already uses, as for the web build), and googletest from
# /usr/src/googletest, cross-built with cmake/mingw-w64.cmake into
# build-windows/deps/. SDL2 is built with only what the game uses: the
# window, its events and timers, and without the C library, as SDL's own
# Windows builds are (which also spares its configure the checks of it). Later runs find everything in place and
# need no network.
#   windows-deps.sh          what building the programs and packages needs
#   windows-deps.sh --test   also googletest, for the tests under wine
set -eu
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build-windows/deps
src=$root/build-windows/src
jobs=${QUORVEL_JOBS:-$(nproc)}
mkdir -p "$deps" "$src"

need="cmake make dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 nsis zip"
[ "${1:-}" = "--test" ] && need="$need googletest unzip"
sh "$root/scripts/deps.sh" --only $need

toolchain=$root/cmake/mingw-w64.cmake
cross() { # cross SOURCE BUILD [CMAKE OPTIONS]: configures, builds and installs into deps/
    s=$1 b=$2
    shift 2
    cmake -S "$s" -B "$b" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
        -DCMAKE_CROSSCOMPILING_EMULATOR= "$@" >"$b.log" 2>&1 &&
        cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 &&
        cmake --install "$b" >>"$b.log" 2>&1 || {
        tail -n 20 "$b.log" >&2
        echo "zindrako: building $(basename "$b") for Windows failed; all of it is in $b.log" >&2
        exit 1
    }
}

if [ ! -f "$deps/lib/libSDL2.a" ] || [ ! -f "$deps/lib/libpng.a" ] || [ ! -f "$deps/lib/libz.a" ]; then
    if ! ls -d "$src"/libsdl2-*/ "$src"/libpng1.6-*/ "$src"/zlib-*/ >/dev/null 2>&1; then
        sh "$root/scripts/debsources.sh" "$src" libsdl2 zlib libpng1.6
    fi
    sdl=$(ls -d "$src"/libsdl2-*/ | head -n 1)
    png=$(ls -d "$src"/libpng1.6-*/ | head -n 1)
    zlib=$(ls -d "$src"/zlib-*/ | head -n 1)
    echo "zindrako: building zlib, libpng and SDL2 for Windows into build-windows/deps/ (a minute)" >&2
    # zlib's own build wants the resource files that Debian's sources
    # leave out; its sources compile plainly, as for the web.
    mkdir -p "$deps/lib" "$deps/include" "$deps/zlib"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib/$c.c" -o "$deps/zlib/$c.o"
    done
    x86_64-w64-mingw32-ar rcs "$deps/lib/libz.a" "$deps"/zlib/*.o
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$deps/include/"
    cross "$png" "$deps/build-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_TOOLS=OFF -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include"
    [ -f "$deps/lib/libpng.a" ] || cp "$deps/lib/libpng16.a" "$deps/lib/libpng.a"
    cross "$sdl" "$deps/build-sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF \
        -DSDL_OPENGL=OFF -DSDL_RENDER_D3D=ON -DSDL_DIRECTX=ON -DSDL_WASAPI=OFF -DSDL_LIBC=OFF
fi

# googletest for the tests, from Debian's sources of it.
if [ "${1:-}" = "--test" ] && [ ! -f "$deps/lib/libgtest.a" ]; then
    echo "zindrako: building googletest for Windows into build-windows/deps/" >&2
    cross /usr/src/googletest "$deps/build-gtest" -Dgtest_disable_pthreads=OFF
fi
exit 0
