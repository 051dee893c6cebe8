#!/bin/sh
# The Windows installer under wine, in a prefix of its own: installed
# silently, with the Start menu's entries and the uninstall key; the
# installed replay plays as the native one does (the same screenshots,
# files, output and status); uninstalled silently, nothing of it is left.
#   installer_test.sh OUT NATIVE-REPLAY WINE-RUN
# OUT holds zindrako-VERSION-setup.exe and the zip (scripts/windows-build.sh); without
# it, or without wine, the test is skipped (77).
set -eu
out=$1 native=$2 winerun=$3
setup=$(ls "$out"/zindrako-*-setup.exe 2>/dev/null | head -n 1)
if [ -z "$setup" ] || ! command -v wine >/dev/null 2>&1; then
    echo "no Windows installer: scripts/windows-build.sh makes it in $out"
    exit 77
fi
tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() {
    echo "installer_test: $*" >&2
    exit 1
}
win() { sh "$winerun" "$@"; }

win "$setup" /S || fail "the installer failed ($?)"
wineserver -w
dir="$WINEPREFIX/drive_c/Program Files/ZINDRAKO"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ZINDRAKO"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZINDRAKO'
for f in zindrako.exe quorvel.exe quorvel-replay.exe quorvel-stats.exe QUORFONT.BMP QUORFONT.BMX LICENSE.txt \
    README.txt uninstall.exe; do
    [ -f "$dir/$f" ] || fail "$f is not installed"
done
ls "$dir"/lessons/*.txt >/dev/null 2>&1 || fail "no lessons installed"
for l in "ZINDRAKO.lnk" "Today's challenge.lnk"; do
    [ -f "$menu/$l" ] || fail "no Start menu entry $l"
    # A shortcut holds its target and arguments in UTF-16.
    tr -d '\000' <"$menu/$l" | grep -q 'zindrako\.exe' || fail "$l does not start zindrako.exe"
done
tr -d '\000' <"$menu/Today's challenge.lnk" | grep -q 'challenge' || fail "today's challenge is started without challenge"
! tr -d '\000' <"$menu/ZINDRAKO.lnk" | grep -q 'challenge' || fail "the game's entry starts the challenge"
win reg query "$key" /v QuietUninstallString >/dev/null 2>&1 || fail "no uninstall key $key"
# The zip holds the folder the installer installs, in a folder of its name.
zip=$(ls "$out"/zindrako-*-windows-x64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no zip beside the installer"
(cd "$dir" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | sort) >"$tmp/installed"
unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$tmp/zipped"
diff "$tmp/installed" "$tmp/zipped" >&2 || fail "the zip and the installer hold different files"

# The installed replay with the installed fonts, against the native one.
script='shot:menu "0" shot:instruct Esc "A" shot:table Esc "1" "7" Enter "12" Enter shot:game Esc "9"'
mkdir "$tmp/native" "$tmp/windows"
status() { # status COMMAND...: runs it, writes its exit status to .status
    if "$@"; then echo 0 >.status; else echo $? >.status; fi
}
(cd "$tmp/native" && printf '%s\n' "$script" >.script &&
    status "$native" --seed 5 --date 2025-01-01 --player pat --shots . --fonts "$(dirname "$native")" \
        <.script >.stdout 2>.stderr)
(cd "$tmp/windows" && printf '%s\n' "$script" >.script &&
    status win 'C:\Program Files\ZINDRAKO\quorvel-replay.exe' --seed 5 --date 2025-01-01 --player pat --shots . \
        --fonts 'C:\Program Files\ZINDRAKO' <.script >.stdout 2>.stderr)
ls "$tmp/native"/*.png >/dev/null 2>&1 || fail "the native replay left no screenshots: $(cat "$tmp/native/.stderr")"
diff -r "$tmp/native" "$tmp/windows" >&2 || fail "the installed replay differs from the native one"

win "$dir/uninstall.exe" /S || fail "the uninstaller failed ($?)"
wineserver -w
[ ! -e "$dir" ] || fail "the uninstall left $(cd "$dir" && find . | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the uninstall left the Start menu's $menu"
! win reg query "$key" >/dev/null 2>&1 || fail "the uninstall left the key $key"
echo "installed, played alike, uninstalled, nothing left"
