; The Windows installer, 64-bit, built by scripts/windows-build.sh with
; Debian's NSIS:
;   makensis -DVERSION=1.1 -DSTAGE=folder -DFILES=files.nsh -DOUTFILE=setup.exe zindrako.nsi
; STAGE is the folder the zip holds; FILES lists its files for the
; uninstaller, which removes those and nothing else (the scores and the
; settings live in %APPDATA%\zindrako and stay). Silent with /S.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZINDRAKO"

Name "ZINDRAKO ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ZINDRAKO"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\ZINDRAKO"
  ; zindrako.exe is a console program (its messages and status reach a
  ; command prompt); from the Start menu its console starts minimized
  ; behind the game's window.
  CreateShortcut "$SMPROGRAMS\ZINDRAKO\ZINDRAKO.lnk" "$INSTDIR\zindrako.exe" "" "$INSTDIR\zindrako.exe" 0 SW_SHOWMINIMIZED
  CreateShortcut "$SMPROGRAMS\ZINDRAKO\Today's challenge.lnk" "$INSTDIR\zindrako.exe" "challenge" "$INSTDIR\zindrako.exe" 0 SW_SHOWMINIMIZED
  CreateShortcut "$SMPROGRAMS\ZINDRAKO\Uninstall ZINDRAKO.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "ZINDRAKO"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "The ZINDRAKO developers"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\zindrako.exe"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\ZINDRAKO\ZINDRAKO.lnk"
  Delete "$SMPROGRAMS\ZINDRAKO\Today's challenge.lnk"
  Delete "$SMPROGRAMS\ZINDRAKO\Uninstall ZINDRAKO.lnk"
  RMDir "$SMPROGRAMS\ZINDRAKO"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
