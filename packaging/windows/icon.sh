#!/bin/sh
# Writes a Windows icon (.ico) that holds the PNG files given, each an
# image of its own size (Windows reads PNG images in an icon since Vista).
#   icon.sh OUT.ico N.png...
set -eu
out=$1
shift
le16() { printf "\\$(printf '%03o' $(($1 & 255)))\\$(printf '%03o' $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
size() { wc -c <"$1" | tr -d ' '; }
side() { # the width of a PNG, from its IHDR
    od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}
{
    le16 0; le16 1; le16 $#
    offset=$((6 + 16 * $#))
    for png in "$@"; do
        s=$(side "$png")
        [ "$s" -ge 256 ] && s=0
        printf "\\$(printf '%03o' "$s")\\$(printf '%03o' "$s")\\000\\000"
        le16 1; le16 32; le32 "$(size "$png")"; le32 $offset
        offset=$((offset + $(size "$png")))
    done
    cat "$@"
} >"$out.$$"
mv "$out.$$" "$out"
