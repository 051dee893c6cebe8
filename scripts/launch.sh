#!/bin/sh
# Runs the game in the player's data directory,
# ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako, where the high scores live,
# with a current copy of the font pair beside them. Installed, this script is
# `zindrako` (in games/ under the prefix): it runs `quorvel` from the program
# directory ../lib/games/zindrako with the font pair from
# ../share/games/zindrako beside it.
#
#   zindrako [--data DIR] [COMMAND] [ARGUMENT...]
#
# Commands:
#   replay [OPTION...] [SCRIPT]   runs quorvel-replay, the headless game
#                                 driven by a key script, in the data folder
#   stats [OPTION...]             runs quorvel-stats on the data folder: what
#                                 the journal and the score tables tell
#   drill [--lesson FILE] [OPTION...]
#                                 practises the problems the journal shows
#                                 missed or slow (or a lesson file's) instead
#                                 of the menu
#
# Options of the game itself: --fullscreen, --window, --scaling MODE,
# --record FILE (see --help); --help and --version answer; any other option
# gives a usage line and status 2.
#
# --data DIR (or ZINDRAKO_DATA=DIR, or a line "data = DIR" in the settings
# file ${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf) runs the game in
# DIR instead, such as a folder a class shares. COMMAND chooses what runs; without one the game runs
# and the arguments are passed on to it. Three variables point it elsewhere:
#   ZINDRAKO_PROGRAMS the directory of the programs it runs
#   ZINDRAKO_PROGRAM  the game program to run (play.sh: the build's quorvel;
#                     the tests: quorvel-replay, which reads a key script on
#                     stdin)
#   ZINDRAKO_FONTS    the directory holding QUORFONT.BMP and QUORFONT.BMX
# Exit status: the program's, or 1 when the font pair, the program or a
# writable data directory is missing, or when root is asked to play in
# another user's data directory.
set -eu

here=$(dirname "$(readlink -f "$0")")
# The installation rewrites these two defaults into the ways from its
# launcher's directory to its program and font directories.
programs=${ZINDRAKO_PROGRAMS:-$here}
fonts=${ZINDRAKO_FONTS:-$here/../share/zindrako}
program=${ZINDRAKO_PROGRAM:-$programs/quorvel}
case $program in /*) ;; *) program=$PWD/$program ;; esac

die() {
    echo "zindrako: $*" >&2
    exit 1
}

usageline="usage: zindrako [--data DIR] [--fullscreen | --window] [--scaling smooth|sharp|nearest] [--record FILE]
       zindrako [--data DIR] replay|stats|drill|challenge|class [OPTION...]"

usage() {
    echo "zindrako: $*" >&2
    echo "$usageline" >&2
    exit 2
}

help() {
    echo "$usageline"
    cat <<'EOF'
ZINDRAKO, a timed mental-arithmetic game.
  --data DIR        keep the scores in DIR, such as a folder a class shares
  --fullscreen      start in fullscreen
  --window          start in a window
  --scaling MODE    smooth (even pixels, the default), sharp (whole multiples
                    only) or nearest (plain stretch)
  --record FILE     write the session to FILE as a replay script
  --help, --version
  --player NAME     the name the journal gives your answers (else the login name)
  replay, stats, drill: the replay program, the journal's figures, a drill
  challenge: the day's challenge, the same 16 problems for the whole class
  class: the class report (--csv, --html FILE, --date YYYY-MM-DD)
Keys beside the game's: Alt+Enter or F11 fullscreen, F12 a screenshot into
screenshots/ in the data directory. Settings are kept in
${XDG_CONFIG_HOME:-~/.config}/zindrako/zindrako.conf.
EOF
}

# The value of a key of the settings file, the last line that gives it.
setting() {
    case ${XDG_CONFIG_HOME:-} in
        /*) conf=$XDG_CONFIG_HOME/zindrako/zindrako.conf ;;
        *) [ -n "${HOME:-}" ] || return 0
           conf=$HOME/.config/zindrako/zindrako.conf ;;
    esac
    [ -r "$conf" ] || return 0
    sed -e 's/[[:space:]]#.*$//' -n -e "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*\\(.*[^[:space:]]\\)[[:space:]]*\$/\\1/p" "$conf" |
        tail -n 1
}

# The data directory the settings file names, if any.
settingsdata() {
    d=$(setting data)
    case $d in
        "~/"*) printf '%s' "${HOME:-}/${d#"~/"}" ;;
        /*) printf '%s' "$d" ;;
        ?*) printf '%s' "${HOME:-}/$d" ;;
    esac
}

# ---- options ---------------------------------------------------------------

data=${ZINDRAKO_DATA:-}
while [ $# -gt 0 ]; do
    case $1 in
        --data)
            if [ $# -lt 2 ] || [ -z "$2" ]; then die "--data needs a directory"; fi
            data=$2
            shift 2 ;;
        --data=*)
            data=${1#--data=}
            [ -n "$data" ] || die "--data needs a directory"
            shift ;;
        --help | -h) help; exit 0 ;;
        --version)
            v=$("$program" --version 2>/dev/null) || die "the game program $program is missing"
            echo "zindrako ${v#* }"
            exit 0 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ -n "$data" ] || data=$(settingsdata)

if [ -n "$data" ]; then
    case $data in /*) ;; *) data=$PWD/$data ;; esac
else
    # XDG: a relative XDG_DATA_HOME is to be ignored.
    case ${XDG_DATA_HOME:-} in
        /*) base=$XDG_DATA_HOME ;;
        *)  [ -n "${HOME:-}" ] || die "no data directory: neither XDG_DATA_HOME nor HOME is set"
            base=$HOME/.local/share ;;
    esac
    data=$base/zindrako
fi

# ---- the data directory ------------------------------------------------------

# True when the directory is a folder a group shares: setgid and writable by
# its group. What is made there is made writable by the group as well.
shared() {
    [ -g "$1" ] && case $(stat -c %A "$1" 2>/dev/null) in ?????w*) true ;; *) false ;; esac
}

# Root playing in a directory that belongs to someone else (sudo with the
# player's HOME) would leave files there that the player cannot replace, so
# it is refused. The nearest directory that exists tells whose it is.
checkowner() {
    [ "$(id -u)" = 0 ] || return 0
    d=$data
    while [ ! -e "$d" ] && [ "$d" != / ]; do d=$(dirname "$d"); done
    uid=$(stat -c %u "$d" 2>/dev/null) || return 0
    [ "$uid" = 0 ] && return 0
    die "will not run as root in $data, which belongs to $(stat -c %U "$d" 2>/dev/null || echo "user $uid"); run zindrako as that user"
}

needdata() {
    checkowner
    if ! mkdir -p "$data" 2>/dev/null || [ ! -d "$data" ] || [ ! -w "$data" ]; then
        die "cannot write to the data directory $data"
    fi
}

checkfonts() {
    for f in QUORFONT.BMP QUORFONT.BMX; do
        [ -r "$fonts/$f" ] || die "the font file $fonts/$f is missing; reinstall the game"
    done
}

# A copy that is already current is left alone, so its time stamp tells when
# the fonts last changed. Each launch copies through a temporary name of its
# own and renames it into place, so launches at once never meet halfway; one
# that loses the race to another launch's copy finds the fonts current and
# goes on. Only a regular file can be a current copy: anything else in its
# place (a FIFO, whose opening would wait for ever) is replaced unread.
current() { [ -f "$data/$1" ] && cmp -s "$fonts/$1" "$data/$1"; }
copyfonts() {
    # Copies left by a launch killed halfway, an hour or more ago.
    find "$data" -maxdepth 1 -name '.QUORFONT.BM?.*' -mmin +60 -exec rm -f {} + 2>/dev/null || true
    for f in QUORFONT.BMP QUORFONT.BMX; do
        current "$f" && continue
        tmp=$(mktemp "$data/.$f.XXXXXX" 2>/dev/null) || tmp=
        if [ -n "$tmp" ] && cp "$fonts/$f" "$tmp" 2>/dev/null &&
            chmod "$(fontmode)" "$tmp" 2>/dev/null && mv -f "$tmp" "$data/$f" 2>/dev/null; then
            continue
        fi
        [ -z "$tmp" ] || rm -f "$tmp"
        current "$f" ||
            die "cannot copy the font file $f to the data directory $data"
    done
}

# The mode of a font copy: what the umask leaves of 0644, and writable by the
# group in a shared folder.
fontmode() {
    m=$((0644 & ~0$(umask)))
    shared "$data" && m=$((m | 0060))
    printf '%o' "$m"
}

needprogram() {
    [ -x "$1" ] || die "the game program $1 is missing"
}

# Runs PROGRAM [ARGUMENT...] in the data directory, with the fonts beside it.
rungame() {
    checkfonts
    needprogram "$1"
    needdata
    copyfonts
    # A drill or a challenge never touches the score tables: it tells of
    # the journal; a lesson takes nothing from it.
    case ${drilling:-} in
        drill) echo "zindrako: practising from the journal $data/QUORVEL.CSV" >&2 ;;
        challenge) echo "zindrako: today's challenge; the answers go to the journal $data/QUORVEL.CSV" >&2 ;;
        lesson) ;;
        *) echo "zindrako: high scores are kept in $data/QUORVEL.HSC" >&2 ;;
    esac
    cd "$data"
    exec "$@"
}

# The path $1 as seen from the current directory, for use from the data
# directory.
frompwd() {
    case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac
}

# Runs the program $1 with the arguments after it, the paths among them (a
# script, --shots DIR, --lesson FILE, --record FILE) taken from where the
# launcher was started.
withpaths() {
    prog=$1
    shift
    n=$#
    prev=
    while [ "$n" -gt 0 ]; do
        a=$1
        shift
        n=$((n - 1))
        case $prev in
            --seed | --date | --scaling | --player | --class) ;;
            *) case $a in
                   --lesson=?*) a=--lesson=$(frompwd "${a#--lesson=}") ;;
                   -*) ;;
                   *) a=$(frompwd "$a") ;;
               esac ;;
        esac
        set -- "$@" "$a"
        prev=$a
    done
    rungame "$prog" "$@"
}

# quorvel-replay, the headless game.
# The window program reads the player and the class word from the settings
# itself; the others are given them.
player=$(setting player)
classword=$(setting class)

replay() { withpaths "$programs/quorvel-replay" ${player:+--player "$player"} ${classword:+--class "$classword"} "$@"; }

# quorvel-stats on the files of the data directory, with the installed font
# pair for its chart. It only reads there, so the directory is not made; a
# chart file it is told to write is the caller's, as it is started here.
stats() {
    needprogram "$programs/quorvel-stats"
    checkfonts
    exec "$programs/quorvel-stats" --dir "$data" --fonts "$fonts" ${player:+--player "$player"} "$@"
}

# The game's drill (quorvel --drill) instead of its menu.
drill() {
    drilling=drill
    for a in "$@"; do
        case $a in --lesson | --lesson=*) drilling=lesson ;; esac
    done
    withpaths "$program" --drill "$@"
}

challenge() {
    drilling=challenge
    withpaths "$program" --challenge "$@"
}

class() {
    needprogram "$programs/quorvel-stats"
    exec "$programs/quorvel-stats" class --dir "$data" "$@"
}

# The game, with its own options checked here and a recording's path taken
# from where the launcher was started.
game() {
    n=$#
    while [ "$n" -gt 0 ]; do
        a=$1
        shift
        n=$((n - 1))
        case $a in
            --fullscreen | --window) set -- "$@" "$a" ;;
            --scaling | --record | --player | --class)
                [ "$n" -gt 0 ] && [ -n "$1" ] || usage "missing value after $a"
                v=$1
                shift
                n=$((n - 1))
                [ "$a" = --record ] && v=$(frompwd "$v")
                set -- "$@" "$a" "$v" ;;
            --help | -h) help; exit 0 ;;
            *) usage "unknown option $a" ;;
        esac
    done
    rungame "$program" "$@"
}

# ---- commands ------------------------------------------------------------------

case ${1:-} in
    # Commands other than playing come here, each an arm of its own.
    replay)
        shift
        replay "$@" ;;
    stats)
        shift
        stats "$@" ;;
    drill)
        shift
        drill "$@" ;;
    challenge)
        shift
        challenge "$@" ;;
    class)
        shift
        class "$@" ;;
    *)
        game "$@" ;;
esac
