#!/bin/sh
# ./play.sh web [--port N]: builds the site into build-web/site/ (installing
# what is missing) and serves it on http://127.0.0.1:PORT/ (8080 unless
# --port says) until Ctrl+C.
set -eu
cd "$(dirname "$0")/.."
port=8080
while [ $# -gt 0 ]; do
    case "$1" in
    --port)
        [ $# -ge 2 ] || { echo "zindrako: --port needs a number" >&2; exit 2; }
        port=$2
        shift 2
        ;;
    --port=*)
        port=${1#--port=}
        shift
        ;;
    *)
        echo "zindrako: ./play.sh web takes only --port N, not $1" >&2
        exit 2
        ;;
    esac
done
case "$port" in
'' | *[!0-9]*) echo "zindrako: --port takes a number from 1 to 65535, not $port" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "zindrako: --port takes a number from 1 to 65535, not $port" >&2
    exit 2
fi
echo "zindrako: building the site in build-web/site/ (a few minutes the first time)" >&2
sh scripts/web-build.sh
echo "zindrako: the game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)" >&2
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
