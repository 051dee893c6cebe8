#!/bin/sh
# Checks of the installed game, one case per run:
#   install_test.sh CASE
# from ctest, which sets CMAKE, CPACK, BUILD (the build directory),
# WORK (a scratch directory of this folder) and GAME_BUILT (1 when the SDL
# game quorvel is built). Each failed check is one line on stderr; the exit
# status is 1 after any of them, 77 when the case is skipped. The installed
# tree of the case prefix is $WORK/installed; each case works in $WORK/CASE.
#
# The case debianPackage builds the package and installs it on this machine
# with dpkg, then removes it. It runs only when ZINDRAKO_TEST_DEB=1, or in
# CI (CI=true) as root; it is skipped when dpkg is missing or when a package
# zindrako is already installed, which it leaves alone.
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

# Runs the launcher $1 with the data under $2 (as XDG_DATA_HOME) and the key
# script $3 on stdin, further arguments passed on, from $scratch; the program is
# quorvel-replay beside the launcher unless PROGRAM says otherwise. Sets rc,
# and leaves stdout and stderr in $scratch/out and $scratch/err.
launch() {
    launcher=$1 xdg=$2 keys=$3
    shift 3
    (cd "$scratch" && printf '%s' "$keys" | env HOME="$scratch/home" XDG_DATA_HOME="$xdg" \
        ZINDRAKO_PROGRAM="${PROGRAM:-$(dirname "$launcher")/quorvel-replay}" \
        "$launcher" "$@" >"$scratch/out" 2>"$scratch/err")
    rc=$?
}

lines() { wc -l <"$1" | tr -d ' '; }
mtime() { stat -c %Y "$1"; }

# The installed tree under $1 (a prefix, possibly inside a DESTDIR).
check_tree() {
    root=$1
    want_bin="quorvel-replay zindrako"
    [ "$GAME_BUILT" = 1 ] && want_bin="quorvel $want_bin"
    have_bin=$(ls "$root/bin" 2>/dev/null | sort | tr '\n' ' ' | sed 's/ $//')
    want_sorted=$(echo "$want_bin" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$have_bin" = "$want_sorted" ] || fail "$root/bin holds '$have_bin', not '$want_sorted'"
    for p in $want_bin; do
        [ -x "$root/bin/$p" ] || fail "$root/bin/$p is not executable"
    done
    for f in QUORFONT.BMP QUORFONT.BMX; do
        cmp -s "$BUILD/bin/$f" "$root/share/zindrako/$f" || fail "share/zindrako/$f is not the built font file"
    done
    [ -f "$root/share/applications/zindrako.desktop" ] || fail "no desktop entry"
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
    cp "$prefix/share/zindrako/QUORFONT.BMP" "$prefix/share/zindrako/QUORFONT.BMX" "$scratch/run"
    (cd "$scratch/run" && printf 'shot:menu Esc' | "$prefix/bin/quorvel-replay" >/dev/null 2>&1)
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
    # The staged launcher finds the game and the fonts relative to itself.
    launch "$stage/usr/bin/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] || fail "the staged launcher ended with $rc: $(cat "$scratch/err")"
    cmp -s "$stage/usr/share/zindrako/QUORFONT.BMX" "$scratch/xdg/zindrako/QUORFONT.BMX" ||
        fail "the staged launcher did not copy the staged fonts"
    ;;

launcherDataDirectory)
    data=$scratch/xdg/zindrako
    # First run: the data directory is made and the fonts copied into it;
    # the game runs there (its screenshot lands there).
    hscfile "$scratch/scores"
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'shot:menu Esc'
    [ "$rc" = 0 ] || fail "first run ended with $rc: $(cat "$scratch/err")"
    [ -d "$data" ] || fail "the data directory $data was not made"
    for f in QUORFONT.BMP QUORFONT.BMX; do
        cmp -s "$prefix/share/zindrako/$f" "$data/$f" || fail "$f was not copied into the data directory"
    done
    [ -f "$data/menu.png" ] || fail "the game did not run in the data directory"
    grep -q "high scores are kept in $data/QUORVEL.HSC" "$scratch/err" || fail "the launcher did not tell where the scores are"
    # A score file in the data directory is the one the game reads, and it
    # stays as it is across runs that enter no score.
    cp "$scratch/scores" "$data/QUORVEL.HSC"
    for run in second third; do
        launch "$prefix/bin/zindrako" "$scratch/xdg" '"8" shot:scores Esc Esc'
        [ "$rc" = 0 ] || fail "$run run ended with $rc: $(cat "$scratch/err")"
        cmp -s "$scratch/scores" "$data/QUORVEL.HSC" || fail "$run run changed or lost QUORVEL.HSC"
    done
    # A short score file stops the game with 100: it is the data directory's.
    head -c 100 "$scratch/scores" >"$data/QUORVEL.HSC"
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 100 ] || fail "with a short QUORVEL.HSC in the data directory the game ended with $rc, not 100"
    cp "$scratch/scores" "$data/QUORVEL.HSC"
    # The program's status and the arguments pass through the launcher.
    launch "$prefix/bin/zindrako" "$scratch/xdg" ''
    [ "$rc" = 3 ] || fail "a used-up script gave $rc through the launcher, not 3"
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc' --no-such-option
    [ "$rc" = 2 ] || fail "a bad option gave $rc through the launcher, not 2"
    # Without XDG_DATA_HOME, or with a relative one, the data is under HOME.
    for xdg in '' 'relative/dir'; do
        rm -rf "$scratch/home"
        launch "$prefix/bin/zindrako" "$xdg" 'Esc'
        [ "$rc" = 0 ] || fail "with XDG_DATA_HOME='$xdg' the launcher ended with $rc: $(cat "$scratch/err")"
        [ -f "$scratch/home/.local/share/zindrako/QUORFONT.BMP" ] ||
            fail "with XDG_DATA_HOME='$xdg' the data did not go to \$HOME/.local/share/zindrako"
    done
    [ ! -e "$scratch/relative" ] || fail "a relative XDG_DATA_HOME was used"
    leftovers=$(ls "$data" | grep -v -x -e QUORFONT.BMP -e QUORFONT.BMX -e QUORVEL.HSC -e menu.png -e scores.png)
    [ -z "$leftovers" ] || fail "the data directory holds stray files: $leftovers"
    ;;

launcherFontCopies)
    # A copy of the installation whose fonts can be changed.
    cp -a "$prefix" "$scratch/prefix"
    inst=$scratch/prefix
    data=$scratch/xdg/zindrako
    launch "$inst/bin/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] || fail "first run ended with $rc: $(cat "$scratch/err")"
    # Copies that are current are left alone: their time stamps stay.
    touch -d @946684800 "$data/QUORFONT.BMP" "$data/QUORFONT.BMX"
    launch "$inst/bin/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] || fail "second run ended with $rc: $(cat "$scratch/err")"
    for f in QUORFONT.BMP QUORFONT.BMX; do
        [ "$(mtime "$data/$f")" = 946684800 ] || fail "the unchanged $f was copied again"
    done
    # A changed installed font replaces the copy; the other one stays.
    # (The changed font is no longer loadable, so a stand-in program runs.)
    printf 'x' >>"$inst/share/zindrako/QUORFONT.BMX"
    PROGRAM=/bin/true launch "$inst/bin/zindrako" "$scratch/xdg" ''
    [ "$rc" = 0 ] || fail "third run ended with $rc: $(cat "$scratch/err")"
    cmp -s "$inst/share/zindrako/QUORFONT.BMX" "$data/QUORFONT.BMX" || fail "the changed QUORFONT.BMX was not copied"
    [ "$(mtime "$data/QUORFONT.BMP")" = 946684800 ] || fail "the unchanged QUORFONT.BMP was copied with the changed one"
    # So does a copy that was damaged in the data directory.
    printf 'y' >>"$data/QUORFONT.BMP"
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc'
    [ "$rc" = 0 ] || fail "run after damaging the copy ended with $rc: $(cat "$scratch/err")"
    cmp -s "$prefix/share/zindrako/QUORFONT.BMP" "$data/QUORFONT.BMP" || fail "the damaged QUORFONT.BMP was not replaced"
    [ -z "$(ls "$data" | grep '\.new$')" ] || fail "a temporary copy was left in the data directory"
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
    PROGRAM=$scratch/program launch "$prefix/bin/zindrako" "$scratch/file" ''
    expect_error "XDG_DATA_HOME is a file" "cannot write to the data directory $scratch/file/zindrako"
    mkdir -p "$scratch/xdg" && : >"$scratch/xdg/zindrako"
    PROGRAM=$scratch/program launch "$prefix/bin/zindrako" "$scratch/xdg" ''
    expect_error "the data directory is a file" "cannot write to the data directory $scratch/xdg/zindrako"
    if [ "$(id -u)" != 0 ]; then
        mkdir -p "$scratch/ro/zindrako" && chmod 555 "$scratch/ro/zindrako"
        PROGRAM=$scratch/program launch "$prefix/bin/zindrako" "$scratch/ro" ''
        expect_error "a read-only data directory" "cannot write to the data directory"
        chmod 755 "$scratch/ro/zindrako"
    fi
    # Neither XDG_DATA_HOME nor HOME.
    printf '' | env -u HOME -u XDG_DATA_HOME ZINDRAKO_PROGRAM="$scratch/program" "$prefix/bin/zindrako" \
        >"$scratch/out" 2>"$scratch/err"
    rc=$?
    expect_error "no HOME" "no data directory"
    # The font pair missing from the installation: nothing is made.
    for f in QUORFONT.BMP QUORFONT.BMX; do
        rm -rf "$scratch/prefix" "$scratch/xdg2"
        cp -a "$prefix" "$scratch/prefix"
        rm "$scratch/prefix/share/zindrako/$f"
        PROGRAM=$scratch/program launch "$scratch/prefix/bin/zindrako" "$scratch/xdg2" ''
        expect_error "$f missing" "font file .*/$f is missing"
        [ ! -e "$scratch/xdg2" ] || fail "$f missing: the data directory was made all the same"
    done
    # The game missing from the installation.
    PROGRAM=$scratch/prefix/bin/no-such-game launch "$prefix/bin/zindrako" "$scratch/xdg2" ''
    expect_error "game missing" "game program .*no-such-game is missing"
    ;;

launcherConcurrent)
    # Eight launches at once, all finding stale fonts: every one starts the
    # game, and no temporary copy is left.
    data=$scratch/xdg/zindrako
    mkdir -p "$data"
    for f in QUORFONT.BMP QUORFONT.BMX; do
        { cat "$prefix/share/zindrako/$f"; printf 'stale'; } >"$data/$f"
    done
    for k in 1 2 3 4 5 6 7 8; do
        (cd "$scratch" && printf 'Esc' | env HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" \
            ZINDRAKO_PROGRAM="$prefix/bin/quorvel-replay" "$prefix/bin/zindrako" \
            >/dev/null 2>"$scratch/err$k"; echo $? >"$scratch/rc$k") &
    done
    wait
    for k in 1 2 3 4 5 6 7 8; do
        [ "$(cat "$scratch/rc$k")" = 0 ] || fail "launch $k of 8 ended with $(cat "$scratch/rc$k"): $(cat "$scratch/err$k")"
    done
    for f in QUORFONT.BMP QUORFONT.BMX; do
        cmp -s "$prefix/share/zindrako/$f" "$data/$f" || fail "$f is not the installed one after the launches"
    done
    [ -z "$(ls -A "$data" | grep -v -x -e QUORFONT.BMP -e QUORFONT.BMX)" ] ||
        fail "the launches left files behind: $(ls -A "$data")"
    ;;

launcherDataOption)
    # --data DIR and ZINDRAKO_DATA name the data directory itself; a
    # relative one is taken from the current directory; --data wins.
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'shot:menu Esc' --data class
    [ "$rc" = 0 ] || fail "--data class ended with $rc: $(cat "$scratch/err")"
    [ -f "$scratch/class/menu.png" ] && [ -f "$scratch/class/QUORFONT.BMP" ] ||
        fail "--data class did not run the game in $scratch/class"
    grep -q "high scores are kept in $scratch/class/QUORVEL.HSC" "$scratch/err" || fail "--data: the launcher did not tell where the scores are"
    [ ! -e "$scratch/xdg" ] || fail "--data: the XDG data directory was made all the same"
    ZINDRAKO_DATA=$scratch/env launch "$prefix/bin/zindrako" "$scratch/xdg" 'shot:menu Esc'
    [ "$rc" = 0 ] && [ -f "$scratch/env/menu.png" ] || fail "ZINDRAKO_DATA was not used ($rc): $(cat "$scratch/err")"
    ZINDRAKO_DATA=$scratch/env launch "$prefix/bin/zindrako" "$scratch/xdg" 'shot:opt Esc' --data="$scratch/opt"
    [ -f "$scratch/opt/opt.png" ] && [ ! -f "$scratch/env/opt.png" ] || fail "--data=DIR did not win over ZINDRAKO_DATA"
    # The arguments after the options go to the game.
    launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc' --data class --no-such-option
    [ "$rc" = 2 ] || fail "an option after --data gave $rc, not the game's 2"
    launch "$prefix/bin/zindrako" "$scratch/xdg" '' --data
    [ "$rc" = 1 ] && grep -q '^zindrako: --data needs a directory$' "$scratch/err" || fail "--data without a directory: $rc, $(cat "$scratch/err")"

    # A folder a class shares: setgid and group-writable. What the launcher
    # copies there is writable by the group; the umask's other bits stay.
    mkdir "$scratch/shared" && chmod 2770 "$scratch/shared"
    (umask 022 && launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc' --data shared && [ "$rc" = 0 ]) ||
        fail "the shared folder run failed"
    for f in QUORFONT.BMP QUORFONT.BMX; do
        [ "$(stat -c %a "$scratch/shared/$f")" = 664 ] || fail "$f in a shared folder has mode $(stat -c %a "$scratch/shared/$f"), not 664"
    done
    mkdir "$scratch/private" && chmod 0770 "$scratch/private"
    (umask 022 && launch "$prefix/bin/zindrako" "$scratch/xdg" 'Esc' --data private)
    [ "$(stat -c %a "$scratch/private/QUORFONT.BMP")" = 644 ] || fail "a folder that is not setgid got group-writable fonts"

    # Root with another user's HOME is refused, in one line, before
    # anything is made there.
    if [ "$(id -u)" = 0 ]; then
        mkdir -p "$scratch/home" && chown 65534:65534 "$scratch/home"
        PROGRAM=/bin/true launch "$prefix/bin/zindrako" "" ''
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
    exec_cmd=$(sed -n 's/^Exec=//p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$prefix/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed program"
    [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not an installed icon"
    grep -q '^Categories=.*Game;' "$entry" || fail "the entry is not in the Game category"
    ;;

manualPage)
    page=$scratch/zindrako.6
    gzip -dc "$prefix/share/man/man6/zindrako.6.gz" >"$page"
    grep -q '@[A-Z_]*@' "$page" && fail "the manual page holds an unfilled @VARIABLE@"
    # The page renders without a warning.
    LC_ALL=C.UTF-8 groff -t -man -ww -z "$page" >"$scratch/log" 2>&1 || fail "groff failed: $(cat "$scratch/log")"
    [ ! -s "$scratch/log" ] || fail "groff warns: $(cat "$scratch/log")"
    # It names every program of bin/, and the data directory.
    for p in $(ls "$prefix/bin"); do
        grep -q "^\.B $p\$" "$page" || fail "the manual page does not name $p"
    done
    grep -qF '${XDG_DATA_HOME:\-$HOME/.local/share}/zindrako' "$page" || fail "the manual page does not name the data directory"
    ;;

debianPackage)
    if [ "${ZINDRAKO_TEST_DEB:-}" != 1 ] && { [ "${CI:-}" != true ] || [ "$(id -u)" != 0 ]; }; then
        skip "installs a package on this machine; set ZINDRAKO_TEST_DEB=1 to run it"
    fi
    if ! command -v dpkg >/dev/null 2>&1 || ! command -v dpkg-deb >/dev/null 2>&1; then
        skip "no dpkg"
    fi
    if dpkg-query -W -f='${Status}' zindrako 2>/dev/null | grep -q 'ok installed'; then
        skip "a package zindrako is installed here already; it is left alone"
    fi
    run=""
    [ "$(id -u)" = 0 ] || run=sudo
    "$CPACK" --config "$BUILD/CPackConfig.cmake" -G DEB -B "$scratch/deb" >"$scratch/log" 2>&1 || fail "cpack failed: $(tail -3 "$scratch/log")"
    deb=$(ls "$scratch"/deb/zindrako_*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || { fail "cpack made no zindrako_*.deb"; finish; }
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = zindrako ] || fail "Package: $(field Package)"
    [ "$(field Section)" = games ] || fail "Section: $(field Section)"
    depends=$(field Depends)
    want_libs=libpng16-16
    [ "$GAME_BUILT" = 1 ] && want_libs="$want_libs libsdl2-2.0-0"
    for lib in $want_libs; do
        echo "$depends" | grep -q "\\b$lib\\b" || fail "Depends does not name $lib: $depends"
    done
    dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
    for f in ./usr/bin/zindrako ./usr/bin/quorvel-replay ./usr/share/zindrako/QUORFONT.BMP \
             ./usr/share/zindrako/QUORFONT.BMX ./usr/share/applications/zindrako.desktop \
             ./usr/share/icons/hicolor/256x256/apps/zindrako.png ./usr/share/man/man6/zindrako.6.gz; do
        grep -qx "$f" "$scratch/contents" || fail "the package lacks $f"
    done

    # Install, run the installed game headless through the launcher, remove.
    trap '$run dpkg --purge zindrako >/dev/null 2>&1' EXIT
    $run dpkg -i "$deb" >"$scratch/log" 2>&1 || fail "dpkg -i failed: $(tail -3 "$scratch/log")"
    data=$scratch/xdg/zindrako
    mkdir -p "$data"
    hscfile "$data/QUORVEL.HSC"
    cp "$data/QUORVEL.HSC" "$scratch/scores"
    launch /usr/bin/zindrako "$scratch/xdg" '"8" shot:scores Esc Esc'
    [ "$rc" = 0 ] || fail "the installed game ended with $rc: $(cat "$scratch/err")"
    cmp -s /usr/share/zindrako/QUORFONT.BMP "$data/QUORFONT.BMP" || fail "the installed launcher did not copy the fonts"
    [ -f "$data/scores.png" ] || fail "the installed game did not run in the data directory"
    if [ "$GAME_BUILT" = 1 ]; then
        ldd /usr/bin/quorvel | grep -q 'not found' && fail "the installed quorvel lacks libraries: $(ldd /usr/bin/quorvel | grep 'not found')"
    fi
    $run dpkg --purge zindrako >"$scratch/log" 2>&1 || fail "dpkg --purge failed: $(tail -3 "$scratch/log")"
    trap - EXIT
    for f in /usr/bin/zindrako /usr/bin/quorvel-replay /usr/share/zindrako; do
        [ ! -e "$f" ] || fail "$f is still there after removing the package"
    done
    # The player's data is not the package's.
    cmp -s "$scratch/scores" "$data/QUORVEL.HSC" || fail "removing the package touched QUORVEL.HSC"
    [ -f "$data/QUORFONT.BMP" ] && [ -f "$data/QUORFONT.BMX" ] || fail "removing the package took the font copies"
    ;;

*)
    echo "install_test.sh: unknown case $case" >&2
    exit 2
    ;;
esac
finish
