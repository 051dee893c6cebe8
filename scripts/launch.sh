#!/bin/sh
# Runs the game in the player's data directory, where the high scores live,
# with a current copy of the font pair beside them.
#   launch.sh PROGRAM FONTDIR
set -eu

program=$1
fonts=$2
data="${XDG_DATA_HOME:-$HOME/.local/share}/zindrako"

for f in QUORFONT.BMP QUORFONT.BMX; do
    if [ ! -r "$fonts/$f" ]; then
        echo "zindrako: the font file $fonts/$f is missing" >&2
        exit 1
    fi
done
if ! mkdir -p "$data" 2>/dev/null || [ ! -w "$data" ]; then
    echo "zindrako: cannot write to the data directory $data" >&2
    exit 1
fi
for f in QUORFONT.BMP QUORFONT.BMX; do
    if ! cmp -s "$fonts/$f" "$data/$f"; then
        cp "$fonts/$f" "$data/$f.new" && mv -f "$data/$f.new" "$data/$f"
    fi
done
echo "zindrako: high scores are kept in $data/QUORVEL.HSC" >&2
cd "$data"
exec "$program"
