#!/bin/sh
# Builds the web's programs with emscripten into build-web/cmake/ (the
# replay and the font generator for node, the game for the browser) and the
# site of static files into build-web/site/.
#   web-build.sh          installs what is missing first (scripts/web-deps.sh)
set -eu
cd "$(dirname "$0")/.."
sh scripts/web-deps.sh "$@"
export NODE_PATH=/usr/share/nodejs
jobs=${QUORVEL_JOBS:-$(nproc)}
emcmake cmake -S . -B build-web/cmake -DQUORVEL_TESTS=OFF -DQUORVEL_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    >build-web/configure.log 2>&1 || {
    tail -n 20 build-web/configure.log >&2
    exit 1
}
cmake --build build-web/cmake -j"$jobs" >build-web/build.log 2>&1 || {
    grep -E 'error|Error' build-web/build.log | head -n 20 >&2
    echo "zindrako: the web build failed; all of it is in build-web/build.log" >&2
    exit 1
}

# The site: static files only.
site=build-web/site
rm -rf "$site.new"
mkdir -p "$site.new/lessons"
cp web/site/* "$site.new/"
cp build-web/cmake/bin/quorvel.js build-web/cmake/bin/quorvel.wasm build-web/cmake/bin/quorvel-stats.js \
    build-web/cmake/bin/quorvel-stats.wasm build-web/cmake/bin/quorvel-merge.js build-web/cmake/bin/quorvel-merge.wasm \
    build-web/cmake/bin/QUORFONT.BMP build-web/cmake/bin/QUORFONT.BMX build-web/cmake/bin/hsclayout.js build-web/cmake/bin/scalings.js "$site.new/"
cp packaging/lessons/*.txt "$site.new/lessons/"
for s in 64 128 256; do
    cp "packaging/icons/hicolor/${s}x${s}/apps/zindrako.png" "$site.new/icon-$s.png"
done
# The service worker's list of the site's files, and a version made of
# their contents.
list=$(cd "$site.new" && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
version=$(cd "$site.new" && echo "$list" | xargs sha256sum | sha256sum | cut -c1-16)
files=$( (echo "./"; echo "$list") | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$files|" web/site/sw.js >"$site.new/sw.js"
rm -rf "$site"
mv "$site.new" "$site"
