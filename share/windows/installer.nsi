; The per-user Windows installer: lumivale.exe and words.json in
; %LOCALAPPDATA%\Programs\Lumivale, a Start-menu shortcut and an entry in
; "Apps & features". No administrator rights. Built by
; scripts/package-installer, which passes:
;   VERSION       the program's version (x.y.z)
;   EXE, WORDS    the built lumivale.exe and words.json
;   WORDS_SHA256  the SHA-256 of WORDS, lowercase hex
;   HOMEPAGE      the program's page, for "Apps & features"
;   ICON          the program's icon
;   UNINSTALLER   uninstall.exe, made by a first pass of this script
;   OUTFILE       the installer to write
; The first pass (WRITE_UNINSTALLER defined, no EXE, WORDS or UNINSTALLER)
; makes a program that only writes uninstall.exe beside itself: an
; uninstaller carries the version information of the program that wrote
; it, so this is how it gets its own.
; Switches: /S installs or uninstalls without a window; /RUN starts the
; program after a silent install (a running program is always started again);
; /D=folder installs there (last on the command line, unquoted).
; Exit codes: 0 installed; 3 the program did not quit, nothing changed; 4
; another Setup is running, nothing changed. Each install writes what it did
; with words.json to %TEMP%\lumivale-setup.log.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; No build-time file times in the installer: two builds give the same bytes.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include Util.nsh

!define APP Lumivale
!define PUBLISHER "norvik-tools"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivale"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The program's hidden top-level window; WM_CLOSE to it quits as "終了" does.
!define ROOT_CLASS "LumivaleRoot"
!define CLOSE_WAIT_MS 8000
; Held while Setup runs: one at a time.
!define SETUP_MUTEX "Local\LumivaleSetup"
; The digests of the lists shipped, newest first, at most this many.
!define KNOWN_LISTS 8

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lumivale"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${APP} ${VERSION}"

!searchparse "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "." VERSION_PATCH
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
!ifdef WRITE_UNINSTALLER
VIAddVersionKey /LANG=0 "FileDescription" "${APP} Uninstaller"
VIAddVersionKey /LANG=0 "OriginalFilename" "uninstall.exe"
!else
VIAddVersionKey /LANG=0 "FileDescription" "${APP} Setup"
VIAddVersionKey /LANG=0 "OriginalFilename" "lumivale-setup-${VERSION}-x64.exe"
!endif
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!ifndef WRITE_UNINSTALLER
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
; Room for the note on a kept words.json.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartFromFinishPage
!insertmacro MUI_PAGE_FINISH
!else
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(UninstalledText)"
!insertmacro MUI_UNPAGE_FINISH
!endif

Var WasRunning
; The folder whose running program CloseRunning closes.
Var CloseDir
!ifndef WRITE_UNINSTALLER
Var Started
; The folder of an earlier install, when it is not $INSTDIR.
Var OldDir
; The finish page's note on words.json; empty when it was replaced.
Var FinishNote
!endif

; English first: the wizard speaks it wherever the system's language is not
; Japanese.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

!ifndef WRITE_UNINSTALLER
LangString WelcomeText ${LANG_ENGLISH} "Setup installs ${APP} ${VERSION} for you alone, in your own folders: no administrator rights are needed.$\r$\n$\r$\nIf ${APP} is running, Setup quits it first and starts it again when done. A words.json you have edited is kept.$\r$\n$\r$\n$_CLICK"
LangString WelcomeText ${LANG_JAPANESE} "${APP} ${VERSION} を、このユーザーのフォルダーにインストールします。管理者の権限は要りません。$\r$\n$\r$\n${APP} が動いていれば、いったん終わらせて、インストールのあとでまた起動します。編集した words.json はそのまま残します。$\r$\n$\r$\n$_CLICK"
!else
LangString UninstalledText ${LANG_ENGLISH} "${APP} has been removed from your computer.$\r$\n$\r$\nYour settings and the last word list fetched are kept in %APPDATA%\Lumivale. Delete that folder if you no longer need them.$\r$\n$\r$\nClick Finish to close this wizard."
LangString UninstalledText ${LANG_JAPANESE} "${APP} をこのコンピューターから削除しました。$\r$\n$\r$\n設定と最後に取得した語彙リストは %APPDATA%\Lumivale に残してあります。要らなければ、このフォルダーを削除してください。$\r$\n$\r$\n「完了」をクリックすると閉じます。"
!endif
LangString StillRunning ${LANG_ENGLISH} "${APP} did not quit. Quit it with $\"終了$\" in its tray menu, then run this again.$\r$\nNothing has been changed."
LangString StillRunning ${LANG_JAPANESE} "${APP} が終了しません。トレイメニューの「終了」で終わらせてから、もう一度実行してください。$\r$\n何も変更していません。"
!ifndef WRITE_UNINSTALLER
LangString WordsKept ${LANG_ENGLISH} "Your edited words.json is kept. The new list is beside it: $INSTDIR\words.json.new"
LangString WordsKept ${LANG_JAPANESE} "編集された words.json はそのまま残しました。新しい語彙リストは隣の $INSTDIR\words.json.new です。"
LangString FinishText ${LANG_ENGLISH} "${APP} ${VERSION} has been installed on your computer.$FinishNote$\r$\n$\r$\nClick Finish to close this wizard."
LangString FinishText ${LANG_JAPANESE} "${APP} ${VERSION} をインストールしました。$FinishNote$\r$\n$\r$\n「完了」をクリックすると閉じます。"
LangString SetupRunning ${LANG_ENGLISH} "${APP} Setup is already running. Let it finish, then run this again if needed.$\r$\nNothing has been changed."
LangString SetupRunning ${LANG_JAPANESE} "${APP} のセットアップがすでに動いています。それが終わってから、必要ならもう一度実行してください。$\r$\n何も変更していません。"
LangString ShortcutText ${LANG_ENGLISH} "Keeps one Japanese word in view at a time, with its usage examples a click away"
LangString ShortcutText ${LANG_JAPANESE} "日本語の語彙をひとつずつ表示し、クリックで用例を開きます"
!endif

; Closes every running copy of the program installed in $CloseDir through its
; root window, and waits for each to end. Sets $WasRunning to 1 when one ran.
; When one does not end in time, says so and aborts: nothing has been
; touched yet.
!macro CLOSE_RUNNING prefix
Function ${prefix}CloseRunning
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $1 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r1, w "${ROOT_CLASS}", p 0) p.r1'
    ${If} $1 == 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
    ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i r2) p.r3'
    ${If} $3 == 0
      ${Continue}
    ${EndIf}
    StrCpy $4 ""
    System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i ${NSIS_MAX_STRLEN})'
    ; A copy elsewhere (an unzipped one) holds none of these files.
    ${If} $4 == "$CloseDir\lumivale.exe"
      StrCpy $WasRunning 1
      System::Call 'user32::PostMessageW(p r1, i ${WM_CLOSE}, p 0, p 0)'
      System::Call 'kernel32::WaitForSingleObject(p r3, i ${CLOSE_WAIT_MS}) i.r5'
      System::Call 'kernel32::CloseHandle(p r3)'
      ${If} $5 != 0
        MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
        SetErrorLevel 3
        Quit
      ${EndIf}
      ; Its windows are gone: look again from the start.
      StrCpy $1 0
    ${Else}
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${Loop}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd
!macroend
!ifdef WRITE_UNINSTALLER
!insertmacro CLOSE_RUNNING "un."

; The first pass: uninstall.exe beside this program, then nothing more.
Function .onInit
  ClearErrors
  WriteUninstaller "$EXEDIR\uninstall.exe"
  ${If} ${Errors}
    SetErrorLevel 1
  ${Else}
    SetErrorLevel 0
  ${EndIf}
  Quit
FunctionEnd

Section
SectionEnd

Function un.onInit
  SetShellVarContext current
  StrCpy $CloseDir $INSTDIR
FunctionEnd

Section "Uninstall"
  Call un.CloseRunning
  Delete "$INSTDIR\lumivale.exe"
  Delete "$INSTDIR\words.json"
  Delete "$INSTDIR\words.json.new"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Lumivale"
  DeleteRegValue HKCU "${APPROVED_KEY}" "Lumivale"
  DeleteRegKey HKCU "${UNINST_KEY}"
  ; %APPDATA%\Lumivale, the user's settings and list, stays.
SectionEnd

!else
!insertmacro CLOSE_RUNNING ""

; The lowercase hex SHA-256 of the file named by $0, left in $0; empty when
; the file cannot be read (which counts as a changed file). CryptoAPI, which
; every Windows has: NSIS has no hash of its own.
Function FileDigest
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $9 ""
  ; GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0x80, p 0) p.r1'
  ${If} $1 != -1
  ${AndIf} $1 != 0
    System::Call 'kernel32::GetFileSize(p r1, p 0) i.r2'
    ; A list far past any shipped one is not compared.
    ${If} $2 >= 0
    ${AndIf} $2 <= 67108864
      IntOp $3 $2 + 1
      System::Alloc $3
      Pop $3
      System::Call 'kernel32::ReadFile(p r1, p r3, i r2, *i 0 r4, p 0) i.r5'
      ${If} $5 != 0
      ${AndIf} $4 == $2
        ; PROV_RSA_AES, CRYPT_VERIFYCONTEXT; CALG_SHA_256; HP_HASHVAL
        System::Call 'advapi32::CryptAcquireContextW(*p .r6, p 0, p 0, i 24, i 0xF0000000) i.r5'
        ${If} $5 != 0
          System::Call 'advapi32::CryptCreateHash(p r6, i 0x800c, p 0, i 0, *p .r7) i.r5'
          ${If} $5 != 0
            System::Call 'advapi32::CryptHashData(p r7, p r3, i r4, i 0) i.r5'
            System::Alloc 32
            Pop $8
            ${If} $5 != 0
              System::Call 'advapi32::CryptGetHashParam(p r7, i 2, p r8, *i 32, i 0) i.r5'
              ${If} $5 != 0
                StrCpy $4 0
                ${Do}
                  ${IntPtrOp} $2 $8 + $4
                  System::Call '*$2(&i1 .r5)'
                  IntOp $5 $5 & 0xFF
                  IntFmt $5 "%02x" $5
                  StrCpy $9 "$9$5"
                  IntOp $4 $4 + 1
                ${LoopUntil} $4 >= 32
              ${EndIf}
            ${EndIf}
            System::Free $8
            System::Call 'advapi32::CryptDestroyHash(p r7)'
          ${EndIf}
          System::Call 'advapi32::CryptReleaseContext(p r6, i 0)'
        ${EndIf}
      ${EndIf}
      System::Free $3
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $9
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0: a digest; becomes 1 when it is this installer's list or one recorded
; as shipped by an earlier one, else 0.
Function IsShippedList
  Push $1
  Push $2
  Push $3
  ${If} $0 == ""
    StrCpy $0 0
  ${ElseIf} $0 == "${WORDS_SHA256}"
    StrCpy $0 1
  ${Else}
    ReadRegStr $1 HKCU "${UNINST_KEY}" "WordsSha256"
    StrCpy $3 0
    ${Do}
      StrCpy $2 $1 64 $3
      ${If} $2 == ""
        StrCpy $0 0
        ${Break}
      ${ElseIf} $2 == $0
        StrCpy $0 1
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 65
    ${Loop}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Records this installer's list first among those shipped, keeping the
; newest others up to KNOWN_LISTS: a list the user adopted from
; words.json.new still counts as unedited at the next upgrade.
Function RecordShippedLists
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  ReadRegStr $1 HKCU "${UNINST_KEY}" "WordsSha256"
  StrCpy $0 "${WORDS_SHA256}"
  StrCpy $2 1
  StrCpy $3 0
  ${Do}
    StrCpy $4 $1 64 $3
    ${If} $4 == ""
    ${OrIf} $2 >= ${KNOWN_LISTS}
      ${Break}
    ${EndIf}
    ${If} $4 != "${WORDS_SHA256}"
      StrCpy $0 "$0 $4"
      IntOp $2 $2 + 1
    ${EndIf}
    IntOp $3 $3 + 65
  ${Loop}
  WriteRegStr HKCU "${UNINST_KEY}" "WordsSha256" $0
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function .onInit
  SetShellVarContext current
  StrCpy $WasRunning 0
  StrCpy $Started 0
  ; One Setup at a time: a second one brings the first forward (or says
  ; that one runs) and ends before touching anything. The mutex is held
  ; until this process ends.
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $1 = 183 ; ERROR_ALREADY_EXISTS
    System::Call 'user32::FindWindowW(w "#32770", w "$(^SetupCaption)") p.r2'
    ${If} $2 != 0
    ${AndIfNot} ${Silent}
      System::Call 'user32::IsIconic(p r2) i.r3'
      ${If} $3 != 0
        System::Call 'user32::ShowWindow(p r2, i 9)' ; SW_RESTORE
      ${EndIf}
      System::Call 'user32::SetForegroundWindow(p r2)'
    ${Else}
      MessageBox MB_OK|MB_ICONINFORMATION "$(SetupRunning)" /SD IDOK
    ${EndIf}
    SetErrorLevel 4
    Quit
  ${EndIf}
FunctionEnd

Function StartProgram
  ${If} $Started != 1
    StrCpy $Started 1
    Exec '"$INSTDIR\lumivale.exe"'
  ${EndIf}
FunctionEnd

Function StartFromFinishPage
  Call StartProgram
FunctionEnd

Section "Lumivale"
  StrCpy $FinishNote ""
  ; What this install did with words.json, for %TEMP%\lumivale-setup.log;
  ; an install that stops leaves none, not the last one's.
  StrCpy $9 ""
  Delete "$TEMP\lumivale-setup.log"
  ; An earlier install in another folder (/D=) is moved here.
  ReadRegStr $OldDir HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $OldDir == $INSTDIR
    StrCpy $OldDir ""
  ${EndIf}
  ; First, before any file is replaced.
  StrCpy $CloseDir $INSTDIR
  Call CloseRunning
  ${If} $OldDir != ""
    StrCpy $CloseDir $OldDir
    Call CloseRunning
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "/oname=lumivale.exe" "${EXE}"

  ; words.json is replaced only while it is a list an installer shipped; an
  ; edited one stays, the new one goes beside.
  StrCpy $1 write
  ${If} ${FileExists} "$INSTDIR\words.json"
    StrCpy $0 "$INSTDIR\words.json"
    Call FileDigest
    Call IsShippedList
    ${If} $0 != 1
      StrCpy $1 keep
    ${EndIf}
  ${EndIf}
  ; The old folder's list: a shipped one goes; an edited one comes here
  ; under the same rules, or stays where it is when this folder holds an
  ; edited one already.
  ${If} $OldDir != ""
  ${AndIf} ${FileExists} "$OldDir\words.json"
    StrCpy $0 "$OldDir\words.json"
    Call FileDigest
    Call IsShippedList
    ${If} $0 == 1
      Delete "$OldDir\words.json"
    ${ElseIf} $1 == write
      Delete "$INSTDIR\words.json"
      ClearErrors
      Rename "$OldDir\words.json" "$INSTDIR\words.json"
      ${If} ${Errors}
        StrCpy $9 "$9The edited $OldDir\words.json could not be moved and stays there.$\r$\n"
      ${Else}
        StrCpy $1 keep
        StrCpy $9 "$9The edited words.json was moved here from $OldDir.$\r$\n"
      ${EndIf}
    ${Else}
      StrCpy $9 "$9The edited $OldDir\words.json stays there: this folder holds an edited one.$\r$\n"
    ${EndIf}
  ${EndIf}
  ${If} $1 == write
    File "/oname=words.json" "${WORDS}"
    Delete "$INSTDIR\words.json.new"
    StrCpy $9 "$9words.json: the new list.$\r$\n"
  ${Else}
    File "/oname=words.json.new" "${WORDS}"
    StrCpy $FinishNote "$\r$\n$\r$\n$(WordsKept)"
    StrCpy $9 "$9words.json: kept, as it was edited. The new list: $INSTDIR\words.json.new$\r$\n"
    DetailPrint "$(WordsKept)"
  ${EndIf}
  Call RecordShippedLists

  File "/oname=uninstall.exe" "${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\lumivale.exe" "" "$INSTDIR\lumivale.exe" 0 SW_SHOWNORMAL "" "$(ShortcutText)"

  ; The old folder's files go; files the user put there stay with it.
  ${If} $OldDir != ""
    Delete "$OldDir\lumivale.exe"
    Delete "$OldDir\uninstall.exe"
    Delete "$OldDir\words.json.new"
    RMDir "$OldDir"
    ; Open at login names the moved program at once.
    ReadRegStr $0 HKCU "${RUN_KEY}" "Lumivale"
    ${If} $0 == '"$OldDir\lumivale.exe"'
      WriteRegStr HKCU "${RUN_KEY}" "Lumivale" '"$INSTDIR\lumivale.exe"'
    ${EndIf}
  ${EndIf}

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegDWORD HKCU "${UNINST_KEY}" "VersionMajor" ${VERSION_MAJOR}
  WriteRegDWORD HKCU "${UNINST_KEY}" "VersionMinor" ${VERSION_MINOR}
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINST_KEY}" "HelpLink" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\lumivale.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  ; YYYYMMDD, local time, as Apps & features reads it.
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINST_KEY}" "InstallDate" "$2$1$0"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1

  ; Read by whoever ran a silent install; rewritten by each install.
  ClearErrors
  FileOpen $0 "$TEMP\lumivale-setup.log" w
  ${IfNot} ${Errors}
    FileWriteUTF16LE /BOM $0 "${APP} ${VERSION} installed in $INSTDIR$\r$\n$9"
    FileClose $0
  ${EndIf}

  ; The program that was running runs again; a silent install starts it
  ; only when asked (/RUN); the finish page offers it.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RUN" $1
  StrCpy $2 1
  ${If} ${Errors}
    StrCpy $2 0
  ${EndIf}
  ${If} $WasRunning == 1
    Call StartProgram
  ${ElseIf} ${Silent}
  ${AndIf} $2 == 1
    Call StartProgram
  ${EndIf}
SectionEnd
!endif
