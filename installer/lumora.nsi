; The per-user installer of Lumora and Drowsel. It puts both screen savers into the user's
; own programs folder, where no administrator rights are needed and Lumora.ini beside
; Lumora.scr stays writable, makes Lumora the current screen saver and registers an
; uninstaller. /S installs and uninstalls without a question.
;
; Built by installer/installer.cmake, which defines VERSION, VERSION_NUMBERS (a.b.c.0),
; FILES_NSH (the list of shipped files), ICON, SIDE_BITMAP and OUTFILE.
;
; A first install, where no Lumora.ini is, writes one that shows the user's own Pictures
; folder and every folder in it, shuffled, PNG, WebP, HEIC and AVIF pictures too, five seconds a
; picture, no songs.
;
; The uninstaller also takes /RemoveSettings: remove Lumora.ini without asking. Without
; it an uninstaller run with /S keeps Lumora.ini, as a user who is asked and says No. A
; Lumora.ini that is still the one the first install wrote is removed like the programs.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include ${FILES_NSH}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumora"
!define DESKTOP_KEY "Control Panel\Desktop"
!define PUBLISHER "Lumora"

Name "Lumora ${VERSION}"
OutFile "${OUTFILE}"
; %LOCALAPPDATA%\Programs is the user's own programs folder (FOLDERID_UserProgramFiles).
InstallDir "$LOCALAPPDATA\Programs\Lumora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Lumora ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This installs two screen savers for you:$\r$\n$\r$\n\
Lumora, a show of your own pictures with music, and Drowsel, which shows its nine pictures in turn.$\r$\n$\r$\n\
They go into your own programs folder: no administrator rights are needed, and Lumora can keep its settings beside it. \
Lumora becomes your screen saver.$\r$\n$\r$\n\
Click Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Lumora is now your screen saver.$\r$\n$\r$\n\
To choose Drowsel instead, right-click Drowsel.scr in the Drowsel folder of $INSTDIR and choose Install."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen-saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion ${VERSION_NUMBERS}
VIFileVersion ${VERSION_NUMBERS}
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Lumora"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Lumora ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 The Lumora developers, MIT licence"

Section "Lumora and Drowsel"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ${IfNot} ${FileExists} "$INSTDIR\Lumora.ini"
  ${AndIf} $PICTURES != ""
    Call WriteFirstSettings
  ${EndIf}

  ; The current screen saver, as the shell's Install command of a .scr sets it: the full
  ; path of the program in the per-user value. Windows 7 and later store the long path
  ; there; the uninstaller also recognises the short (8.3) form older settings dialogs wrote.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Lumora.scr"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lumora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumora.scr,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Lumora.ini for a new user: single-directory mode on the Pictures folder, no songs, 5000
; ms, the three picture types of the options window, then the choice lines. Its time is
; kept in the uninstall key, so that the uninstaller can tell it from the user's own.
Function WriteFirstSettings
  ClearErrors
  FileOpen $0 "$INSTDIR\Lumora.ini" w
  IfErrors done
  StrCpy $1 "1000$\r$\n$PICTURES$\r$\n0$\r$\n5000$\r$\nTrue$\r$\nTrue$\r$\nTrue$\r$\n"
  StrCpy $1 "$1Shuffle=True$\r$\nSubfolders=True$\r$\nPNG=True$\r$\nWebP=True$\r$\n"
  StrCpy $1 "$1WholePicture=True$\r$\nPassOverBroken=True$\r$\nCaption=NameAndDate$\r$\n"
  StrCpy $1 "$1HEIC=True$\r$\nAVIF=True$\r$\nOnThisDay=True$\r$\n"
  Call WriteUtf8
  FileClose $0
  GetFileTime "$INSTDIR\Lumora.ini" $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "FirstSettings" "$1 $2"
done:
FunctionEnd

; Writes $1 to the open file $0 in UTF-8, which Lumora reads whatever the folder's name
; holds (FileWrite would write the ANSI code page).
Function WriteUtf8
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r2'
  ${If} $2 > 1
    System::Alloc $2
    Pop $3
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r1, i -1, p r3, i r2, p 0, p 0) i .r2'
    IntOp $2 $2 - 1
    System::Call 'kernel32::WriteFile(p r0, p r3, i r2, *i 0, p 0) i .r4'
    System::Free $3
  ${EndIf}
FunctionEnd

; Windows 7 to 11 open their Screen Saver Settings dialog with this command (the display
; control panel's screen-saver page, by name).
Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; $0: 1 when the current screen saver is one of the programs in $INSTDIR, else 0. The
; value is compared without regard to case, in the long and in the short form of the path.
Function un.NamesOurScreenSaver
  StrCpy $0 0
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $1 == ""
    Return
  ${EndIf}
  ${ForEach} $2 0 1 + 1
    ${If} $2 == 0
      StrCpy $3 "$INSTDIR\Lumora.scr"
    ${Else}
      StrCpy $3 "$INSTDIR\Drowsel\Drowsel.scr"
    ${EndIf}
    GetFullPathName /SHORT $4 $3
    ${If} $1 == $3
    ${OrIf} $1 == $4
      StrCpy $0 1
    ${EndIf}
  ${Next}
FunctionEnd

Section "Uninstall"
  ; Before the files go: the short form of their paths needs them.
  Call un.NamesOurScreenSaver
  ${If} $0 == 1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}

  ; Lumora.ini is the user's: kept unless /RemoveSettings says otherwise or the user says so.
  ; The one the first install wrote, untouched since (its time is the one kept), is ours.
  ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "FirstSettings"
  ${If} ${FileExists} "$INSTDIR\Lumora.ini"
    GetFileTime "$INSTDIR\Lumora.ini" $4 $5
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/RemoveSettings" $2
    ${IfNot} ${Errors}
      Delete "$INSTDIR\Lumora.ini"
    ${ElseIf} $3 != ""
    ${AndIf} $3 == "$4 $5"
      Delete "$INSTDIR\Lumora.ini"
    ${ElseIf} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove your Lumora settings (Lumora.ini)?" /SD IDNO IDYES`
      Delete "$INSTDIR\Lumora.ini"
    ${EndIf}
  ${EndIf}

  ; Where the last show stopped, and the dates it read from the pictures: the show's, not
  ; the user's.
  Delete "$INSTDIR\Lumora.state"
  Delete "$INSTDIR\Lumora.dates"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
