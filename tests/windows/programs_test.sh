#!/bin/sh
# The Windows programs stand alone and ship no test controls: each imports
# only DLLs that every Windows has (the C runtime msvcrt.dll and the
# system's own; no libstdc++, libgcc, winpthread, SDL2, libpng or zlib
# DLL), and none holds the fault controls that only the tests link.
#   programs_test.sh BIN
# BIN is the Windows build's bin/ (scripts/windows-build.sh); without its
# programs the test is skipped (77).
set -eu
bin=$1
[ -f "$bin/zindrako.exe" ] || {
    echo "no Windows programs: scripts/windows-build.sh makes them in $bin"
    exit 77
}
system='^(advapi32|comctl32|comdlg32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|userenv|version|winmm|ws2_32|bcrypt|dwmapi|uxtheme|shlwapi|secur32|netapi32)\.dll$'
bad=0
for p in zindrako quorvel quorvel-replay quorvel-stats; do
    exe=$bin/$p.exe
    [ -f "$exe" ] || { echo "$p.exe is not built" >&2; bad=1; continue; }
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
    [ -n "$dlls" ] || { echo "$p.exe imports nothing: not a Windows program?" >&2; bad=1; }
    for d in $dlls; do
        echo "$d" | grep -Eq "$system" || { echo "$p.exe needs $d, which Windows does not have" >&2; bad=1; }
    done
    syms=$(x86_64-w64-mingw32-nm "$exe") || { echo "cannot read the symbols of $p.exe" >&2; bad=1; continue; }
    ! echo "$syms" | grep -q pf_test_writefault || { echo "$p.exe links the fault controls" >&2; bad=1; }
done
exit $bad
