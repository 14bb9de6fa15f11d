; The Windows installer: a per-user install of the portable folder into the user's own programs
; folder, with a Start-menu entry and an uninstaller that removes what it installed and nothing
; else. tools/windows/package.py builds it with Debian's NSIS, giving VERSION, ICON, OUTFILE and
; FILES (the portable folder's files, one install and one removal line each, in a fixed order).
; A 64-bit installer: Debian 12's Wine runs only 64-bit programs, and a 32-bit installer there
; ended with status 0 having installed nothing.
Target amd64-unicode
; No file times in the installer: the same bytes from every build.
SetDateSave off
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define NAME "Porumina"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Porumina"
!include "${FILES}"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Porumina"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The program reads dat\ from its working folder, as the design has it.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\porumina.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\porumina.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; File by file and folder by folder, never the whole folder: a user may have installed into a
; folder that holds files of their own.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
