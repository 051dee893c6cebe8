#!/bin/sh
# Runs the game in the player's data directory,
# ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako, where the high scores live,
# with a current copy of the font pair beside them. Installed, this script is
# `zindrako`: it runs `quorvel` from its own directory with the font pair
# from ../share/zindrako beside it. Two variables point it elsewhere:
#   ZINDRAKO_PROGRAM  the program to run (play.sh: the build's quorvel; the
#                     tests: quorvel-replay, which reads a key script on stdin)
#   ZINDRAKO_FONTS    the directory holding QUORFONT.BMP and QUORFONT.BMX
# Arguments are passed on to the program. Exit status: the program's, or 1
# when the font pair, the program or a writable data directory is missing.
set -eu

here=$(dirname "$(readlink -f "$0")")
program=${ZINDRAKO_PROGRAM:-$here/quorvel}
# The installation rewrites this path when its bin and share directories lie
# otherwise apart.
fonts=${ZINDRAKO_FONTS:-$here/../share/zindrako}
case $program in /*) ;; *) program=$PWD/$program ;; esac

# XDG: a relative XDG_DATA_HOME is to be ignored.
case ${XDG_DATA_HOME:-} in
    /*) base=$XDG_DATA_HOME ;;
    *)  if [ -z "${HOME:-}" ]; then
            echo "zindrako: no data directory: neither XDG_DATA_HOME nor HOME is set" >&2
            exit 1
        fi
        base=$HOME/.local/share ;;
esac
data=$base/zindrako

for f in QUORFONT.BMP QUORFONT.BMX; do
    if [ ! -r "$fonts/$f" ]; then
        echo "zindrako: the font file $fonts/$f is missing; reinstall the game" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "zindrako: the game program $program is missing" >&2
    exit 1
fi
if ! mkdir -p "$data" 2>/dev/null || [ ! -d "$data" ] || [ ! -w "$data" ]; then
    echo "zindrako: cannot write to the data directory $data" >&2
    exit 1
fi
# A copy that is already current is left alone, so its time stamp tells when
# the fonts last changed. The new copy replaces the old one in one step.
for f in QUORFONT.BMP QUORFONT.BMX; do
    if ! cmp -s "$fonts/$f" "$data/$f"; then
        if ! cp "$fonts/$f" "$data/$f.new" 2>/dev/null || ! mv -f "$data/$f.new" "$data/$f" 2>/dev/null; then
            rm -f "$data/$f.new"
            echo "zindrako: cannot copy the font file $f to the data directory $data" >&2
            exit 1
        fi
    fi
done
echo "zindrako: high scores are kept in $data/QUORVEL.HSC" >&2
cd "$data"
exec "$program" "$@"
