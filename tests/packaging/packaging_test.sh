#!/bin/sh
# Checks of what the packages are made from, one case per run:
#   packaging_test.sh CASE
# from ctest, which sets CMAKE and CXX (the build's cmake and compiler),
# SOURCE (the source tree), WORK (a scratch directory of this folder),
# VERSION (the project's), PROGRAMS (the built programs, by their paths)
# and MANPAGE (the manual page as the build fills it in). Each failed check is one line
# on stderr; the exit status is 1 after any of them.
set -u

case=$1
failed=0
fail() {
    echo "FAIL [$case]: $*" >&2
    failed=1
}

case $case in
oneVersion)
    # The project's version is the newest release everywhere: the top entry
    # of debian/changelog, the first release of the metainfo (AppStream lists
    # the newest first) and the first released section of CHANGELOG.md, all
    # three of the same day; the manual page and --version say it too.
    log=$SOURCE/debian/changelog
    if command -v dpkg-parsechangelog >/dev/null 2>&1; then
        debversion=$(dpkg-parsechangelog -l "$log" -S Version)
        debdate=$(dpkg-parsechangelog -l "$log" -S Date)
    else
        debversion=$(sed -n '1s/^zindrako (\([^)]*\)).*/\1/p' "$log")
        debdate=$(sed -n 's/^ -- .*>  //p' "$log" | head -1)
    fi
    # The day as written, whatever its offset from UTC.
    debday=$(date -d "$(echo "$debdate" | awk '{print $2, $3, $4}')" +%F 2>/dev/null)
    [ "$debversion" = "$VERSION" ] || fail "debian/changelog is at '$debversion', not $VERSION"

    info=$SOURCE/packaging/zindrako.metainfo.xml
    release=$(grep -m1 '<release ' "$info")
    relversion=$(echo "$release" | sed -n 's/.* version="\([^"]*\)".*/\1/p')
    relday=$(echo "$release" | sed -n 's/.* date="\([^"]*\)".*/\1/p')
    [ "$relversion" = "$VERSION" ] || fail "the metainfo's newest release is '$relversion', not $VERSION"

    heading=$(grep -m1 '^## [0-9]' "$SOURCE/CHANGELOG.md")
    mdversion=$(echo "$heading" | sed -n 's/^## \([^ ]*\) — .*/\1/p')
    mdday=$(echo "$heading" | sed -n 's/^## [^ ]* — \([0-9-]*\)$/\1/p')
    [ "$mdversion" = "$VERSION" ] || fail "CHANGELOG.md's newest release is '$heading', not $VERSION"

    [ -n "$debday" ] && [ "$debday" = "$relday" ] && [ "$debday" = "$mdday" ] ||
        fail "the release days differ: debian/changelog '$debdate', metainfo '$relday', CHANGELOG.md '$mdday'"

    th=$(grep -m1 '^\.TH ' "$MANPAGE")
    echo "$th" | grep -qF "\"zindrako $VERSION\"" || fail "the manual page's heading is '$th', not of $VERSION"
    [ -n "$PROGRAMS" ] || fail "no program to ask for its version"
    for program in $PROGRAMS; do
        said=$("$program" --version 2>&1)
        [ "$said" = "${program##*/} (ZINDRAKO) $VERSION" ] || fail "${program##*/} --version says '$said'"
    done
    ;;

warningsStopOnlyATestedBuild)
    # A build with the tests treats warnings as errors; the players' build
    # (without the tests, as play.sh and the packages make it) only warns,
    # so that a newer compiler than the code's never stops it.
    for tests in ON OFF; do
        dir=$WORK/tests-$tests
        rm -rf "$dir"
        "$CMAKE" -S "$SOURCE" -B "$dir" -DCMAKE_CXX_COMPILER="$CXX" -DQUORVEL_TESTS=$tests \
            -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$WORK/configure-$tests.log" 2>&1 ||
            { fail "cmake with QUORVEL_TESTS=$tests failed: $(tail -5 "$WORK/configure-$tests.log")"; continue; }
        commands=$dir/compile_commands.json
        grep -q 'quorvel/main\.cpp' "$commands" && grep -q -- '-Wall' "$commands" ||
            fail "QUORVEL_TESTS=$tests: the game is not compiled with the warnings on"
        if [ $tests = ON ]; then
            grep -q -- '-Werror\b' "$commands" || fail "a build with the tests does not stop on warnings"
        else
            grep -q -- '-Werror\b' "$commands" && fail "the players' build stops on warnings"
        fi
        rm -rf "$dir"
    done
    ;;

*)
    echo "packaging_test.sh: unknown case $case" >&2
    exit 2
    ;;
esac
[ "$failed" = 0 ] && echo "ok [$case]"
exit "$failed"
