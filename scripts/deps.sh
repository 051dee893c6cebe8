#!/bin/sh
# Installs the Debian packages that building and testing need, when some are
# missing and apt-get can be used (as root, or through sudo).
#   deps.sh          what building and playing need
#   deps.sh --test   also what the tests need
#   deps.sh --only PACKAGE...   just those (scripts/web-deps.sh)
set -eu

# speech-dispatcher: the window's --speak (its library is loaded at run time).
need="cmake g++ make pkg-config libsdl2-dev libpng-dev speech-dispatcher libspeechd2"
# libmicrohttpd, GnuTLS and nlohmann-json: the class server, quorvel-serve.
need="$need libmicrohttpd-dev libgnutls28-dev nlohmann-json3-dev"
if [ "${1:-}" = "--only" ]; then
    shift
    need="$*"
elif [ "${1:-}" = "--test" ]; then
    need="$need libgtest-dev libbenchmark-dev python3-pytest chromium xvfb xfonts-base xdotool x11-utils imagemagick desktop-file-utils groff-base clang libclang-rt-14-dev clang-format openssl"
    # The Debian package: building it the Debian way, lintian, the AppStream
    # validator.
    need="$need build-essential debhelper dpkg-dev lintian appstream git"
    # The Windows build and its tests under wine (scripts/windows-deps.sh).
    need="$need g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 nsis zip unzip googletest"
fi

missing=""
for p in $need; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
    run=""
elif command -v sudo >/dev/null 2>&1; then
    run="sudo"
else
    echo "zindrako: please install these Debian packages:$missing" >&2
    exit 1
fi
echo "zindrako: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -qq
$run apt-get install -y -qq --no-install-recommends $missing >/dev/null
