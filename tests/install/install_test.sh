#!/bin/sh
# Checks of the installed game, one case per run:
#   install_test.sh CASE
# from ctest, which sets CMAKE, SOURCE and BUILD (the source and build
# directories), WORK (a scratch directory of this folder), GAME_BUILT (1
# when the SDL game quorvel is built), GAMESDIR,
# PROGRAMDIR and FONTDIR (where the launcher, the programs and the font pair
# are installed under the prefix). Each failed check is one line on stderr;
# the exit status is 1 after any of them, 77 when the case is skipped. The
# installed tree of the case prefix is $WORK/installed; each case works in
# $WORK/CASE.
#
# The case debianPackage builds the package from a clean copy of the source
# tree, installs it on this machine with apt-get, then purges it. It runs
# only when ZINDRAKO_TEST_DEB=1, or in CI (CI=true) as root; it is skipped
# when the Debian tools are missing or when a package zindrako is already
# installed, which it leaves alone.
set -u

case=$1
failed=0
fail() {
    echo "FAIL [$case]: $*" >&2
    failed=1
}
# A case's scratch directory is kept after a failure, to look into, and
# when QUORVEL_KEEP_SCRATCH is set; the installed prefix always stays.
finish() {
    if [ "$failed" = 0 ]; then
        echo "ok [$case]"
        [ -n "${QUORVEL_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"
    fi
    exit "$failed"
}
skip() {
    echo "skipped: $*"
    rm -rf "$scratch"
    exit 77
}

prefix=$WORK/installed
scratch=$WORK/$case
rm -rf "$scratch"
mkdir -p "$scratch"

# A score file with one entry: ADA, 1024 points, 05. March 2001.
hscfile() {
    { printf 'ADA'; head -c 29 /dev/zero; printf '\000\000\004\00005\0032001'
      head -c $((60200 - 43)) /dev/zero; } >"$1"
}

# Runs the launcher $1 with the data under $2 (as XDG_DATA_HOME), the
# settings under $CONFIG (default: HOME's) and the key script $3 on stdin,
# further arguments passed on, from $scratch; the program is the
# installation's quorvel-replay unless PROGRAM says otherwise. Sets rc, and
# leaves stdout and stderr in $scratch/out and $scratch/err.
launch() {
    launcher=$1 xdg=$2 keys=$3
    shift 3
    mkdir -p "$scratch/tmp"
    (cd "$scratch" && printf '%s' "$keys" | env HOME="$scratch/home" XDG_DATA_HOME="$xdg" TMPDIR="$scratch/tmp" \
        XDG_CONFIG_HOME="${CONFIG:-$scratch/home/.config}" \
        ZINDRAKO_PROGRAM="${PROGRAM:-${launcher%/"$GAMESDIR"/zindrako}/$PROGRAMDIR/quorvel-replay}" \
        ${TIMEOUT:+timeout "$TIMEOUT"} "$launcher" "$@" >"$scratch/out" 2>"$scratch/err")
    rc=$?
}

lines() { wc -l <"$1" | tr -d ' '; }
mtime() { stat -c %Y "$1"; }

# The names in directory $1, on one line.
names() { ls "$1" 2>/dev/null | sort | tr '\n' ' ' | sed 's/ $//'; }

# The installed tree under $1 (a prefix, possibly inside a DESTDIR): the
# launcher alone in the games directory, the programs in the program
# directory, and nothing in bin/.
check_tree() {
    root=$1
    # Every program cmake/install.cmake installs with zindrako_install_program.
    want_programs="quorvel-replay quorvel-serve quorvel-stats"
    [ "$GAME_BUILT" = 1 ] && want_programs="quorvel quorvel-replay quorvel-serve quorvel-stats"
    [ "$(names "$root/$GAMESDIR")" = zindrako ] || fail "$root/$GAMESDIR holds '$(names "$root/$GAMESDIR")', not 'zindrako'"
    [ "$(names "$root/$PROGRAMDIR")" = "$want_programs" ] ||
        fail "$root/$PROGRAMDIR holds '$(names "$root/$PROGRAMDIR")', not '$want_programs'"
    [ "$GAMESDIR" = bin ] || [ ! -e "$root/bin" ] || fail "$root/bin exists: $(names "$root/bin")"
    for p in "$GAMESDIR/zindrako" $(for q in $want_programs; do echo "$PROGRAMDIR/$q"; done); do
        [ -x "$root/$p" ] || fail "$root/$p is not executable"
    done
    for f in QUORFONT.BMP QUORFONT.BMX; do
        cmp -s "$BUILD/bin/$f" "$root/$FONTDIR/$f" || fail "$FONTDIR/$f is not the built font file"
    done
    for f in tables-6-9.txt two-digit-sums.txt; do
        cmp -s "$SOURCE/packaging/lessons/$f" "$root/$FONTDIR/lessons/$f" || fail "$FONTDIR/lessons/$f is not installed"
    done
    [ -f "$root/share/applications/zindrako.desktop" ] || fail "no desktop entry"
    [ -f "$root/share/metainfo/zindrako.metainfo.xml" ] || fail "no AppStream metainfo"
    for n in 16 32 48 64 128 256; do
        icon=$root/share/icons/hicolor/${n}x$n/apps/zindrako.png
        # The PNG header's width and height, big-endian, at bytes 16 to 23.
        size=$(od --endian=big -An -tu4 -j16 -N8 "$icon" 2>/dev/null | tr -s ' ' | sed 's/^ //')
        [ "$size" = "$n $n" ] || fail "$icon is not a ${n}x$n PNG ($size)"
    done
    [ -f "$root/share/icons/hicolor/scalable/apps/zindrako.svg" ] || fail "no scalable icon"
    gzip -dc "$root/share/man/man6/zindrako.6.gz" 2>/dev/null | grep -q '^\.TH ZINDRAKO 6' ||
        fail "share/man/man6/zindrako.6.gz is not the manual page"
}

case $case in

prefix)
    rm -rf "$prefix"
    "$CMAKE" --install "$BUILD" --prefix "$prefix" >"$scratch/log" 2>&1 || fail "cmake --install failed: $(tail -1 "$scratch/log")"
    check_tree "$prefix"
    # The installed programs run on the installed font pair.
    mkdir -p "$scratch/run"
    cp "$prefix/$FONTDIR/QUORFONT.BMP" "$prefix/$FONTDIR/QUORFONT.BMX" "$scratch/run"
    (cd "$scratch/run" && printf 'shot:menu Esc' | "$prefix/$PROGRAMDIR/quorvel-replay" >/dev/null 2>&1)
    rc=$?
    [ "$rc" = 0 ] || fail "the installed quorvel-replay ended with $rc"
    [ -f "$scratch/run/menu.png" ] || fail "the installed quorvel-replay drew no menu"
    ;;

destdir)
    stage=$scratch/stage
    DESTDIR=$stage "$CMAKE" --install "$BUILD" --prefix /usr >"$scratch/log" 2>&1 || fail "cmake --install with DESTDIR failed: $(tail -1 "$scratch/log")"
    check_tree "$stage/usr"
    outside=$(cd "$stage" && find . -mindepth 1 -maxdepth 1 ! -name usr)
    [ -z "$outside" ] || fail "installed outside the prefix: $outside"
    # The staged launcher finds the game and the fonts relative to itself,
    # and reads the fonts there: nothing is copied into the data directory.
    launch "$stage/usr/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] || fail "the staged launcher ended with $rc: $(cat "$scratch/err")"
    [ -d "$scratch/xdg/zindrako" ] && [ -z "$(ls -A "$scratch/xdg/zindrako")" ] ||
        fail "the staged launcher left files in the data directory: $(ls -A "$scratch/xdg/zindrako")"
    ;;

launcherDataDirectory)
    data=$scratch/xdg/zindrako
    # First run: the data directory is made, and the game runs there (its
    # screenshot lands there) with the installed fonts, copied nowhere.
    hscfile "$scratch/scores"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:menu Esc'
    [ "$rc" = 0 ] || fail "first run ended with $rc: $(cat "$scratch/err")"
    [ -d "$data" ] || fail "the data directory $data was not made"
    [ "$(names "$data")" = menu.png ] || fail "the data directory holds '$(names "$data")', not the screenshot alone"
    [ -f "$data/menu.png" ] || fail "the game did not run in the data directory"
    grep -q "high scores are kept in $data/QUORVEL.HSC" "$scratch/err" || fail "the launcher did not tell where the scores are"
    # A score file in the data directory is the one the game reads, and it
    # stays as it is across runs that enter no score.
    cp "$scratch/scores" "$data/QUORVEL.HSC"
    for run in second third; do
        launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '"8" shot:scores Esc Esc'
        [ "$rc" = 0 ] || fail "$run run ended with $rc: $(cat "$scratch/err")"
        cmp -s "$scratch/scores" "$data/QUORVEL.HSC" || fail "$run run changed or lost QUORVEL.HSC"
    done
    # A short score file stops the game with 100: it is the data directory's.
    head -c 100 "$scratch/scores" >"$data/QUORVEL.HSC"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 100 ] || fail "with a short QUORVEL.HSC in the data directory the game ended with $rc, not 100"
    cp "$scratch/scores" "$data/QUORVEL.HSC"
    # The program's status and the arguments pass through the launcher.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" ''
    [ "$rc" = 3 ] || fail "a used-up script gave $rc through the launcher, not 3"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc' --no-such-option
    [ "$rc" = 2 ] || fail "a bad option gave $rc through the launcher, not 2"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc' --scaling
    [ "$rc" = 2 ] || fail "--scaling without its mode gave $rc, not 2"
    grep -q '^usage: zindrako' "$scratch/err" || fail "no usage line for a bad option: $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --help
    [ "$rc" = 0 ] && grep -q '^usage: zindrako' "$scratch/out" || fail "--help gave $rc: $(cat "$scratch/out")"
    # The settings file may name the data directory; --data still wins.
    mkdir -p "$scratch/cfg/zindrako"
    printf '# mine\ndata = ~/class   # the class folder\n' >"$scratch/cfg/zindrako/zindrako.conf"
    CONFIG=$scratch/cfg
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] && [ -d "$scratch/home/class" ] && grep -q "kept in $scratch/home/class/QUORVEL.HSC" "$scratch/err" ||
        fail "the settings file's data directory was not used ($rc): $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc' --data "$scratch/given"
    [ "$rc" = 0 ] && [ -d "$scratch/given" ] && [ ! -e "$scratch/home/class/QUORVEL.HSC" ] ||
        fail "--data did not win over the settings file"
    CONFIG=
    rm -rf "$scratch/given"
    rm -rf "$scratch/home/class"
    # Without XDG_DATA_HOME, or with a relative one, the data is under HOME.
    for xdg in '' 'relative/dir'; do
        rm -rf "$scratch/home"
        launch "$prefix/$GAMESDIR/zindrako" "$xdg" 'Esc'
        [ "$rc" = 0 ] || fail "with XDG_DATA_HOME='$xdg' the launcher ended with $rc: $(cat "$scratch/err")"
        [ -d "$scratch/home/.local/share/zindrako" ] ||
            fail "with XDG_DATA_HOME='$xdg' the data did not go to \$HOME/.local/share/zindrako"
    done
    [ ! -e "$scratch/relative" ] || fail "a relative XDG_DATA_HOME was used"
    leftovers=$(ls "$data" | grep -v -x -e QUORVEL.HSC -e menu.png -e scores.png)
    [ -z "$leftovers" ] || fail "the data directory holds stray files: $leftovers"
    ;;

launcherFonts)
    # The game reads the font pair where it is installed: a FIFO or a
    # damaged pair in the data directory is never opened.
    data=$scratch/xdg/zindrako
    mkdir -p "$data"
    mkfifo "$data/QUORFONT.BMX"
    printf 'x' >"$data/QUORFONT.BMP"
    TIMEOUT=20 launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:menu Esc'
    [ "$rc" = 0 ] && [ -f "$data/menu.png" ] || fail "the game did not start beside a FIFO and a bad font: $rc, $(cat "$scratch/err")"
    # ZINDRAKO_FONTS names another pair; one missing there stops the launch.
    mkdir -p "$scratch/fonts"
    cp "$prefix/$FONTDIR/QUORFONT.BMP" "$scratch/fonts"
    ZINDRAKO_FONTS=$scratch/fonts launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" ''
    [ "$rc" = 1 ] && grep -q "^zindrako: the font file $scratch/fonts/QUORFONT.BMX is missing" "$scratch/err" ||
        fail "ZINDRAKO_FONTS without its BMX: $rc, $(cat "$scratch/err")"
    # The game run by hand reads the pair in the folder it runs in, and
    # without one says so, as it always has.
    mkdir -p "$scratch/byhand"
    (cd "$scratch/byhand" && printf 'Esc' | "$prefix/$PROGRAMDIR/quorvel-replay" >"$scratch/out" 2>&1)
    rc=$?
    [ "$rc" = 1 ] && [ "$(cat "$scratch/out")" = "Font is depenetrated. Egglamer!!" ] ||
        fail "by hand without fonts: $rc, $(cat "$scratch/out")"
    cp "$prefix/$FONTDIR/QUORFONT.BMP" "$prefix/$FONTDIR/QUORFONT.BMX" "$scratch/byhand"
    (cd "$scratch/byhand" && printf 'shot:menu Esc' | "$prefix/$PROGRAMDIR/quorvel-replay" >"$scratch/out" 2>&1)
    rc=$?
    [ "$rc" = 0 ] && [ -f "$scratch/byhand/menu.png" ] || fail "by hand beside a font pair: $rc, $(cat "$scratch/out")"
    ;;

launcherErrors)
    # A stand-in program that records that it ran.
    marker=$scratch/ran
    printf '#!/bin/sh\ntouch "%s"\n' "$marker" >"$scratch/program"
    chmod +x "$scratch/program"
    # expect_error WHAT PATTERN: one line on stderr matching PATTERN, a
    # non-zero status, and the program not run.
    expect_error() {
        [ "$rc" != 0 ] || fail "$1: the launcher ended with 0"
        [ "$(lines "$scratch/err")" = 1 ] || fail "$1: not one line on stderr: $(cat "$scratch/err")"
        grep -q "^zindrako: .*$2" "$scratch/err" || fail "$1: the message does not say '$2': $(cat "$scratch/err")"
        [ ! -e "$marker" ] || fail "$1: the program ran"
        rm -f "$marker"
    }
    # No writable data directory: the XDG base is a file, or the data
    # directory itself is one (these stop root as well).
    : >"$scratch/file"
    PROGRAM=$scratch/program launch "$prefix/$GAMESDIR/zindrako" "$scratch/file" ''
    expect_error "XDG_DATA_HOME is a file" "cannot write to the data directory $scratch/file/zindrako"
    mkdir -p "$scratch/xdg" && : >"$scratch/xdg/zindrako"
    PROGRAM=$scratch/program launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" ''
    expect_error "the data directory is a file" "cannot write to the data directory $scratch/xdg/zindrako"
    if [ "$(id -u)" != 0 ]; then
        mkdir -p "$scratch/ro/zindrako" && chmod 555 "$scratch/ro/zindrako"
        PROGRAM=$scratch/program launch "$prefix/$GAMESDIR/zindrako" "$scratch/ro" ''
        expect_error "a read-only data directory" "cannot write to the data directory"
        chmod 755 "$scratch/ro/zindrako"
    fi
    # Neither XDG_DATA_HOME nor HOME.
    printf '' | env -u HOME -u XDG_DATA_HOME ZINDRAKO_PROGRAM="$scratch/program" "$prefix/$GAMESDIR/zindrako" \
        >"$scratch/out" 2>"$scratch/err"
    rc=$?
    expect_error "no HOME" "no data directory"
    # The font pair missing from the installation: nothing is made.
    for f in QUORFONT.BMP QUORFONT.BMX; do
        rm -rf "$scratch/prefix" "$scratch/xdg2"
        cp -a "$prefix" "$scratch/prefix"
        rm "$scratch/prefix/$FONTDIR/$f"
        PROGRAM=$scratch/program launch "$scratch/prefix/$GAMESDIR/zindrako" "$scratch/xdg2" ''
        expect_error "$f missing" "font file .*/$f is missing"
        [ ! -e "$scratch/xdg2" ] || fail "$f missing: the data directory was made all the same"
    done
    # The game missing from the installation.
    PROGRAM=$scratch/prefix/$PROGRAMDIR/no-such-game launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg2" ''
    expect_error "game missing" "game program .*no-such-game is missing"
    ;;

launcherConcurrent)
    # Eight launches at once into a data directory not made yet: every one
    # makes it or finds it made, starts the game, and leaves nothing behind.
    data=$scratch/xdg/zindrako
    for k in 1 2 3 4 5 6 7 8; do
        (cd "$scratch" && printf 'Esc' | env HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" \
            ZINDRAKO_PROGRAM="$prefix/$PROGRAMDIR/quorvel-replay" "$prefix/$GAMESDIR/zindrako" \
            >/dev/null 2>"$scratch/err$k"; echo $? >"$scratch/rc$k") &
    done
    wait
    for k in 1 2 3 4 5 6 7 8; do
        [ "$(cat "$scratch/rc$k")" = 0 ] || fail "launch $k of 8 ended with $(cat "$scratch/rc$k"): $(cat "$scratch/err$k")"
    done
    [ -d "$data" ] && [ -z "$(ls -A "$data")" ] || fail "the launches left files behind: $(ls -A "$data")"
    ;;

launcherDataOption)
    # --data DIR and ZINDRAKO_DATA name the data directory itself; a
    # relative one is taken from the current directory; --data wins.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:menu Esc' --data class
    [ "$rc" = 0 ] || fail "--data class ended with $rc: $(cat "$scratch/err")"
    [ -f "$scratch/class/menu.png" ] ||
        fail "--data class did not run the game in $scratch/class"
    grep -q "high scores are kept in $scratch/class/QUORVEL.HSC" "$scratch/err" || fail "--data: the launcher did not tell where the scores are"
    # Only the outbox is kept beside it, in the private folder.
    [ ! -e "$scratch/xdg/zindrako" ] || fail "--data: the XDG data directory was made all the same"
    ZINDRAKO_DATA=$scratch/env launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:menu Esc'
    [ "$rc" = 0 ] && [ -f "$scratch/env/menu.png" ] || fail "ZINDRAKO_DATA was not used ($rc): $(cat "$scratch/err")"
    ZINDRAKO_DATA=$scratch/env launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:opt Esc' --data="$scratch/opt"
    [ -f "$scratch/opt/opt.png" ] && [ ! -f "$scratch/env/opt.png" ] || fail "--data=DIR did not win over ZINDRAKO_DATA"
    # The arguments after the options go to the game.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Esc' --data class --no-such-option
    [ "$rc" = 2 ] && [ "$(head -1 "$scratch/err")" = "zindrako: unknown option --no-such-option" ] ||
        fail "an option after --data gave $rc, not 2: $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data
    [ "$rc" = 2 ] && [ "$(head -1 "$scratch/err")" = "zindrako: --data needs a directory" ] || fail "--data without a directory: $rc, $(cat "$scratch/err")"

    # A folder a class shares: setgid and group-writable.
    mkdir "$scratch/shared" && chmod 2770 "$scratch/shared"
    # A score entered there: the lock the save makes is the group's too, and
    # the score file keeps its mode. (Table 1 holds only negative scores, so
    # a game of empty answers enters it.)
    for p in $(seq 200); do
        printf 'n'; head -c 31 /dev/zero; printf '\377\377\374\030'; head -c 7 /dev/zero
    done >"$scratch/shared/QUORVEL.HSC"
    head -c $((60200 - 8600)) /dev/zero >>"$scratch/shared/QUORVEL.HSC"
    chmod 664 "$scratch/shared/QUORVEL.HSC"
    (umask 022 && launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" \
        '"1" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "Ann" Enter Esc Esc' \
        --data shared && [ "$rc" = 0 ]) || fail "the game in the shared folder failed: $(cat "$scratch/err")"
    [ "$(head -c 3 "$scratch/shared/QUORVEL.HSC")" = Ann ] || fail "the score entered in the shared folder was not saved"
    for f in QUORVEL.HSC QUORVEL.HSC.lock; do
        [ "$(stat -c %a "$scratch/shared/$f")" = 664 ] || fail "$f in a shared folder has mode $(stat -c %a "$scratch/shared/$f"), not 664"
    done

    # Root with another user's HOME is refused, in one line, before
    # anything is made there.
    if [ "$(id -u)" = 0 ]; then
        mkdir -p "$scratch/home" && chown 65534:65534 "$scratch/home"
        PROGRAM=/bin/true launch "$prefix/$GAMESDIR/zindrako" "" ''
        [ "$rc" = 1 ] && [ "$(lines "$scratch/err")" = 1 ] && grep -q "^zindrako: will not run as root in $scratch/home/.local/share/zindrako" "$scratch/err" ||
            fail "root with another user's HOME: $rc, $(cat "$scratch/err")"
        [ ! -e "$scratch/home/.local" ] || fail "root made a directory in another user's HOME"
    fi
    ;;

desktopEntry)
    entry=$prefix/share/applications/zindrako.desktop
    desktop-file-validate "$entry" >"$scratch/log" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/log")"
    [ ! -s "$scratch/log" ] || fail "desktop-file-validate warns: $(cat "$scratch/log")"
    # What it starts and shows is installed under those names.
    exec_cmd=$(sed -n '1,/^\[Desktop Action/s/^Exec=//p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$prefix/$GAMESDIR/$exec_cmd" ] || fail "Exec=$exec_cmd is not the installed launcher"
    [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not an installed icon"
    grep -q '^Categories=.*Game;' "$entry" || fail "the entry is not in the Game category"
    # Its action starts the drill through the same launcher.
    drill=$(sed -n '/^\[Desktop Action drill\]/,$p' "$entry")
    echo "$drill" | grep -qx 'Name=Practise missed problems' || fail "no action 'Practise missed problems'"
    echo "$drill" | grep -qx "Exec=$exec_cmd drill" || fail "the drill action does not start '$exec_cmd drill'"
    challenge=$(sed -n '/^\[Desktop Action challenge\]/,$p' "$entry")
    echo "$challenge" | grep -qx "Name=Today's challenge" || fail "no action 'Today's challenge'"
    echo "$challenge" | grep -qx "Exec=$exec_cmd challenge" ||
        fail "the challenge action does not start '$exec_cmd challenge'"
    ;;

manualPage)
    page=$scratch/zindrako.6
    gzip -dc "$prefix/share/man/man6/zindrako.6.gz" >"$page"
    grep -q '@[A-Z_]*@' "$page" && fail "the manual page holds an unfilled @VARIABLE@"
    # The page renders without a warning.
    LC_ALL=C.UTF-8 groff -t -man -ww -z "$page" >"$scratch/log" 2>&1 || fail "groff failed: $(cat "$scratch/log")"
    [ ! -s "$scratch/log" ] || fail "groff warns: $(cat "$scratch/log")"
    # It names the launcher, its replay command, and the data directory.
    grep -q '^\.B zindrako$' "$page" || fail "the manual page does not name zindrako"
    grep -q '^\.B "zindrako replay"\|^\.B zindrako replay$' "$page" || fail "the manual page does not name zindrako replay"
    grep -q '^\.B zindrako drill' "$page" && grep -q '^\.SH PRACTICE' "$page" || fail "the manual page does not tell of zindrako drill"
    grep -q '^\.B "zindrako stats"\|^\.B zindrako stats$' "$page" || fail "the manual page does not name zindrako stats"
    grep -qF '${XDG_DATA_HOME:\-$HOME/.local/share}/zindrako' "$page" || fail "the manual page does not name the data directory"
    ;;

launcherReplay)
    # `zindrako replay` runs quorvel-replay in a scratch copy of the data
    # directory, which it names; the script and the screenshot directory
    # it is given are the caller's.
    data=$scratch/xdg/zindrako
    mkdir -p "$scratch/shots" "$data"
    hscfile "$data/QUORVEL.HSC"
    cp "$data/QUORVEL.HSC" "$scratch/scores"
    printf 'shot:menu "8" shot:scores Esc Esc' >"$scratch/keys"
    PROGRAM=/nonexistent launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' \
        replay --seed 7 --shots shots keys
    [ "$rc" = 0 ] || fail "zindrako replay ended with $rc: $(cat "$scratch/err")"
    [ -f "$scratch/shots/menu.png" ] && [ -f "$scratch/shots/scores.png" ] ||
        fail "the screenshots did not go to the caller's shots directory"
    grep -q "^zindrako: replaying in $scratch/tmp/zindrako-replay\.[^,]*, a scratch copy of the data directory $data, removed at the end (--keep keeps it)$" "$scratch/err" ||
        fail "zindrako replay did not say where it plays: $(cat "$scratch/err")"
    [ -z "$(names "$scratch/tmp")" ] || fail "zindrako replay left its scratch copy: $(names "$scratch/tmp")"
    # Without a script it reads the keys from stdin, and writes the shots
    # into the scratch copy, where it runs, kept with --keep; its statuses
    # pass through. The data directory stays as it was.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '"4" "9999" Enter "9999" Enter "9999" Enter "EVE" Enter shot:here Esc Esc' replay --keep
    copy=$(sed -n 's/^zindrako: replaying in \([^,]*\),.*/\1/p' "$scratch/err")
    [ "$rc" = 0 ] && [ -f "$copy/here.png" ] || fail "zindrako replay from stdin: $rc, $(cat "$scratch/err")"
    [ "$(names "$data")" = QUORVEL.HSC ] && cmp -s "$scratch/scores" "$data/QUORVEL.HSC" ||
        fail "zindrako replay changed the data directory: $(names "$data")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' replay missing-script
    [ "$rc" = 2 ] && grep -q "cannot read $scratch/missing-script" "$scratch/err" ||
        fail "zindrako replay of a missing script: $rc, $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'shot:there Esc' --data class replay
    [ "$rc" = 0 ] && [ -f "$scratch/class/there.png" ] &&
        grep -qx "zindrako: replaying in the data directory $scratch/class" "$scratch/err" ||
        fail "--data DIR replay did not run in DIR: $rc, $(cat "$scratch/err")"
    ;;

launcherStats)
    # `zindrako stats` reads the data directory's journal; a chart goes
    # where it is started.
    data=$scratch/xdg/zindrako
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' stats
    [ "$rc" = 1 ] && grep -q "no journal $data/QUORVEL.CSV" "$scratch/err" ||
        fail "zindrako stats without a journal: $rc, $(cat "$scratch/err")"
    keys='"1"'
    i=0
    while [ $i -lt 16 ]; do keys="$keys Enter"; i=$((i + 1)); done
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" "$keys Enter Esc"
    [ "$rc" = 0 ] && [ -f "$data/QUORVEL.CSV" ] || fail "a game left no journal: $rc, $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' stats
    [ "$rc" = 0 ] && grep -q '^1 easy level  *1  *1  *0  *0  *-$' "$scratch/out" ||
        fail "zindrako stats: $rc, $(cat "$scratch/out" "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' stats --plot chart.png
    [ "$rc" = 0 ] && [ -f "$scratch/chart.png" ] || fail "zindrako stats --plot: $rc, $(cat "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data class stats --last
    [ "$rc" = 1 ] && grep -q "no journal $scratch/class/QUORVEL.CSV" "$scratch/err" ||
        fail "--data DIR stats did not read DIR: $rc, $(cat "$scratch/err")"
    ;;

launcherDrill)
    # `zindrako drill` runs the drill in the data directory; a lesson file
    # is named from where the launcher was started.
    data=$scratch/xdg/zindrako
    cp "$prefix/$FONTDIR/lessons/tables-6-9.txt" "$scratch/mine.txt"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '"1" Enter Esc Enter' drill --lesson mine.txt
    [ "$rc" = 0 ] || fail "zindrako drill --lesson ended with $rc: $(cat "$scratch/err")"
    grep -q ',lesson mine.txt (20),1,' "$data/QUORVEL.CSV" ||
        fail "the lesson's answer is not in the journal with its name: $(cat "$data/QUORVEL.CSV")"
    ! grep -q 'practising from the journal' "$scratch/err" || fail "a lesson told of practising from the journal"
    # A lesson named without a folder and not in the current one is an
    # installed lesson, as the installed lessons' own start line says.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '"1" Enter Esc Enter' drill --lesson two-digit-sums.txt
    [ "$rc" = 0 ] && grep -q ",lesson two-digit-sums.txt (" "$data/QUORVEL.CSV" ||
        fail "an installed lesson by its name alone: $rc, $(cat "$scratch/err")"
    [ ! -e "$data/QUORVEL.HSC" ] || fail "a lesson made a score file"
    # The drill of the journal: the lesson's answer is no game's, so
    # there is nothing to practise, and a key ends it.
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" 'Enter' drill
    [ "$rc" = 0 ] || fail "zindrako drill ended with $rc: $(cat "$scratch/err")"
    grep -q "practising from the journal $data/QUORVEL.CSV" "$scratch/err" &&
        ! grep -q 'high scores are kept' "$scratch/err" || fail "the drill told of the score file: $(cat "$scratch/err")"
    printf 'count 0\n' >"$scratch/bad.txt"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' drill --lesson=bad.txt
    [ "$rc" = 2 ] && grep -q "^zindrako: $scratch/bad.txt:1: count" "$scratch/err" ||
        fail "a bad lesson file: $rc, $(cat "$scratch/err")"
    ;;

launcherClass)
    # A class folder: the day's challenge through the launcher, the player
    # of the settings file for stats, and the class report on the terminal,
    # as CSV and as a page written where it is asked for, not into the
    # folder.
    data=$scratch/class
    mkdir -p "$scratch/cfg/zindrako"
    printf 'player = ann\nclass = 5b\n' >"$scratch/cfg/zindrako/zindrako.conf"
    CONFIG=$scratch/cfg
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '"1" Enter Esc Enter' --data "$data" challenge --player ann
    [ "$rc" = 0 ] || fail "zindrako challenge ended with $rc: $(cat "$scratch/err")"
    grep -q "today's challenge; the answers go to the journal $data/QUORVEL.CSV" "$scratch/err" ||
        fail "the challenge did not tell of the journal: $(cat "$scratch/err")"
    grep -q ',challenge,1,.*,ann.$' "$data/QUORVEL.CSV" || fail "the challenge's answer is not ann's: $(cat "$data/QUORVEL.CSV")"
    [ ! -e "$data/QUORVEL.HSC" ] || fail "the challenge made a score file"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data "$data" stats
    [ "$rc" = 0 ] && grep -q '^challenge ' "$scratch/out" || fail "stats did not take the settings' player: $rc, $(cat "$scratch/out")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data "$data" stats --player bob
    [ "$rc" = 0 ] && ! grep -q '^challenge ' "$scratch/out" || fail "stats --player bob showed ann's games: $(cat "$scratch/out")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data "$data" class
    [ "$rc" = 0 ] && grep -q '^ann ' "$scratch/out" || fail "zindrako class: $rc, $(cat "$scratch/out" "$scratch/err")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data "$data" class --csv
    [ "$rc" = 0 ] && grep -q '^ann,1,0,1,' "$scratch/out" || fail "zindrako class --csv: $rc, $(cat "$scratch/out")"
    launch "$prefix/$GAMESDIR/zindrako" "$scratch/xdg" '' --data "$data" class --html report.html
    [ "$rc" = 0 ] && grep -q '<table id="class">' "$scratch/report.html" ||
        fail "zindrako class --html: $rc, $(cat "$scratch/err")"
    [ "$(names "$data")" = "QUORVEL.CSV" ] || fail "the class folder holds more than the journal: $(names "$data")"
    CONFIG=
    ;;

metainfo)
    info=$prefix/share/metainfo/zindrako.metainfo.xml
    appstreamcli validate --no-net --pedantic "$info" >"$scratch/log" 2>&1 || fail "appstreamcli validate: $(cat "$scratch/log")"
    grep -q '^[EWIP]:' "$scratch/log" && fail "appstreamcli validate remarks: $(cat "$scratch/log")"
    # It launches the installed desktop entry. (Its newest release is the
    # project's version: packaging.oneVersion.)
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$info")
    [ -f "$prefix/share/applications/$launchable" ] || fail "the launchable '$launchable' is not an installed desktop entry"
    # The screenshot is the menu's golden image, at its size.
    golden=$SOURCE/tests/golden/menu.png
    size=$(od --endian=big -An -tu4 -j16 -N8 "$golden" | tr -s ' ' | sed 's/^ //')
    grep -q "<image type=\"source\" width=\"${size% *}\" height=\"${size#* }\">[^<]*/menu.png</image>" "$info" ||
        fail "the screenshot is not the menu at its ${size% *}x${size#* }"
    ;;

debianPackage)
    if [ "${ZINDRAKO_TEST_DEB:-}" != 1 ] && { [ "${CI:-}" != true ] || [ "$(id -u)" != 0 ]; }; then
        skip "installs a package on this machine; set ZINDRAKO_TEST_DEB=1 to run it"
    fi
    for t in dpkg-buildpackage dh lintian apt-get; do
        command -v $t >/dev/null 2>&1 || skip "no $t (scripts/deps.sh --test installs it)"
    done
    if dpkg-query -W -f='${Status}' zindrako 2>/dev/null | grep -q 'ok installed'; then
        skip "a package zindrako is installed here already; it is left alone"
    fi
    run=""
    [ "$(id -u)" = 0 ] || run=sudo

    # A clean checkout: the files git tracks, as they stand in the working
    # tree (or, outside git, the tree without its build directories).
    src=$scratch/zindrako
    mkdir -p "$src"
    if git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1; then
        ref=$(git -C "$SOURCE" stash create) && git -C "$SOURCE" archive "${ref:-HEAD}" | tar -x -C "$src" ||
            { fail "cannot export the source tree"; finish; }
    else
        tar -C "$SOURCE" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -x -C "$src"
    fi
    # Built the Debian way, with a maintainer of the builder's own.
    (cd "$src" && DEBFULLNAME="Pat Packager" DEBEMAIL=pat@example.net \
        DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 ||
        { fail "dpkg-buildpackage failed: $(tail -5 "$scratch/build.log")"; finish; }
    deb=$(ls "$scratch"/zindrako_*.deb 2>/dev/null | head -1)
    changes=$(ls "$scratch"/zindrako_*.changes 2>/dev/null | head -1)
    [ -n "$deb" ] && [ -n "$changes" ] || { fail "dpkg-buildpackage made no zindrako_*.deb"; finish; }
    # lintian: no error, no warning, and none of its notes on hardening
    # (a missing bind-now or fortify is only a note to it).
    lintian --fail-on error,warning --display-info "$changes" >"$scratch/lintian.log" 2>&1 ||
        fail "lintian: $(grep -v 'root privileges' "$scratch/lintian.log")"
    grep -q ' hardening-' "$scratch/lintian.log" && fail "lintian on hardening: $(grep ' hardening-' "$scratch/lintian.log")"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Section)" = games ] || fail "Section: $(field Section)"
    [ "$(field Maintainer)" = "Pat Packager <pat@example.net>" ] || fail "Maintainer: $(field Maintainer), not DEBFULLNAME <DEBEMAIL>"
    depends=$(field Depends)
    want_libs=libpng16-16
    [ "$GAME_BUILT" = 1 ] && want_libs="$want_libs libsdl2-2.0-0"
    for lib in $want_libs; do
        echo "$depends" | grep -q "\\b$lib\\b" || fail "Depends does not name $lib: $depends"
    done
    dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
    for f in ./usr/games/zindrako ./usr/lib/games/zindrako/quorvel ./usr/lib/games/zindrako/quorvel-replay \
             ./usr/share/games/zindrako/QUORFONT.BMP ./usr/share/games/zindrako/QUORFONT.BMX \
             ./usr/share/applications/zindrako.desktop ./usr/share/metainfo/zindrako.metainfo.xml \
             ./usr/share/icons/hicolor/256x256/apps/zindrako.png ./usr/share/man/man6/zindrako.6.gz \
             ./usr/share/games/zindrako/lessons/tables-6-9.txt \
             ./usr/share/doc/zindrako/copyright; do
        grep -qx "$f" "$scratch/contents" || fail "the package lacks $f"
    done
    grep -q '^\./usr/bin/' "$scratch/contents" && fail "the package puts programs in /usr/bin"

    # Install, run the installed game headless through the launcher as the
    # package's own test does (a short game that saves a score), purge.
    trap '$run apt-get purge -y -qq zindrako >/dev/null 2>&1' EXIT
    $run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/log" 2>&1 ||
        fail "apt-get install failed: $(tail -3 "$scratch/log")"
    mkdir -p "$scratch/autopkgtest"
    data=$scratch/autopkgtest/data
    if AUTOPKGTEST_TMP=$scratch/autopkgtest sh "$src/debian/tests/headless-game" >"$scratch/log" 2>&1; then
        cp -a "$data" "$scratch/data.before"
    else
        fail "the package's test failed: $(cat "$scratch/log")"
    fi
    $run env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zindrako >"$scratch/log" 2>&1 ||
        fail "apt-get purge failed: $(tail -3 "$scratch/log")"
    trap - EXIT
    for f in /usr/games/zindrako /usr/lib/games/zindrako /usr/share/games/zindrako; do
        [ ! -e "$f" ] || fail "$f is still there after purging the package"
    done
    # The player's data is not the package's: purging leaves it as it was.
    [ ! -d "$scratch/data.before" ] || diff -r "$scratch/data.before" "$data" >/dev/null 2>&1 ||
        fail "purging the package changed $data"
    ;;

*)
    echo "install_test.sh: unknown case $case" >&2
    exit 2
    ;;
esac
finish
