#!/bin/sh
# Installs what the web build needs and builds its libraries, once:
# emscripten, Chromium and node from Debian's archive (npm too where node has
# none), the sources of libpng and zlib from Debian's archive (a deb-src entry
# for the suites the machine already uses), built with emscripten into
# build-web/deps/. Later runs find everything in place and need no network.
#   web-deps.sh          what building the site needs
#   web-deps.sh --test   also Chromium and the pinned npm packages of the tests
set -eu
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build-web/deps
mkdir -p "$deps"

need="emscripten python3 dpkg-dev"
[ "${1:-}" = "--test" ] && need="$need chromium"
command -v node >/dev/null 2>&1 || need="$need nodejs"
[ "${1:-}" = "--test" ] && ! command -v npm >/dev/null 2>&1 && need="$need npm"
sh "$root/scripts/deps.sh" --only $need

# emscripten's link step runs node programs that need Debian's node modules.
export NODE_PATH=/usr/share/nodejs

# The sources of libpng and zlib, from the archive's deb-src of the suites
# the machine installs from.
if [ ! -f "$deps/lib/libpng.a" ] || [ ! -f "$deps/lib/libz.a" ]; then
    src=$root/build-web/src
    mkdir -p "$src"
    if ! ls -d "$src"/libpng1.6-*/ >/dev/null 2>&1 || ! ls -d "$src"/zlib-*/ >/dev/null 2>&1; then
        sh "$root/scripts/debsources.sh" "$src" libpng1.6 zlib
    fi
    png=$(ls -d "$src"/libpng1.6-*/ | head -n 1)
    zlib=$(ls -d "$src"/zlib-*/ | head -n 1)
    echo "zindrako: building zlib and libpng for the web into build-web/deps/" >&2
    mkdir -p "$deps/lib" "$deps/include" "$deps/zlib"
    # zlib's own build fails under emscripten; its sources compile plainly.
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -c "$zlib/$c.c" -o "$deps/zlib/$c.o"
    done
    emar rcs "$deps/lib/libz.a" "$deps"/zlib/*.o
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$deps/include/"
    emcmake cmake -S "$png" -B "$deps/png" -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include" \
        -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
    cmake --build "$deps/png" -j"$(nproc)" >/dev/null
    cmake --install "$deps/png" >/dev/null
    [ -f "$deps/lib/libpng.a" ] || cp "$deps"/lib/libpng16.a "$deps/lib/libpng.a"
fi

# The test's driver of Chromium, as pinned in web/package-lock.json; no
# browser is downloaded, the tests use Debian's.
if [ "${1:-}" = "--test" ] && [ -f "$root/web/package-lock.json" ] && [ ! -d "$root/web/node_modules/puppeteer-core" ]; then
    echo "zindrako: installing the pinned npm packages of the web tests" >&2
    (cd "$root/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
exit 0
