#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix, on the current X
# display: a silent install (files, shortcut, "Apps & features" entry), an
# upgrade that replaces an unchanged words.json and starts the program when
# asked (/RUN), an upgrade while the program runs (it is closed and started
# again, an edited words.json is kept with words.json.new beside, and the
# log says so), an adopted words.json.new replaced at the next upgrade, an
# upgrade into another folder (/D=: the old copy closed, its folder emptied,
# the Run value moved), one that stops with nothing replaced when the
# program does not quit, a second Setup that ends while the first waits,
# and a silent uninstall that leaves only %APPDATA%\Lumivale.
# Usage: windows_installer.sh BUILD_DIR SOURCE_DIR WORK_DIR
#   BUILD_DIR: the windows preset's build, lumivale.exe built in it.
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd) work=$3
. "$src/scripts/lib.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
wine_prefix "$work/prefix"
# One server for the whole run. Debian's wineserver wrapper passes -p0: the
# server quits as its last client ends, so each wine command below would
# start a server of its own while the last one may still be saving the
# registry, and wine gives up connecting after about 5.5 s of retries. A
# persistent server is never between two lives.
/usr/lib/wine/wineserver -p
at_exit '/usr/lib/wine/wineserver -k 2>/dev/null || true'
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
dir="$user_dir/AppData/Local/Programs/Lumivale"
win_dir='C:\users\'"$(id -un)"'\AppData\Local\Programs\Lumivale'
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lumivale.lnk"
uninst_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivale'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
# %TEMP%, wherever this Wine keeps it.
setup_log="$("$wine" winepath -u "$("$wine" cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')/lumivale-setup.log"

# ---- three versions: the build's, and two with their own exe and list
"$src/scripts/package-installer" "$work/setup" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "scripts/package-installer failed"; }
version=$(cat "$build/version.txt")
setup1="$work/setup/lumivale-setup-$version-x64.exe"
[ -f "$setup1" ] || fail "no $setup1"
for n in 2 3; do
  mkdir -p "$work/v$n"
  # The same program with bytes past its end, which the loader ignores: a
  # file of its own to tell the versions apart.
  { cat "$build/lumivale.exe"; printf 'version %s' "$n"; } >"$work/v$n/lumivale.exe"
  printf '{"words":[{"word":"版%s","url":"https://example.org/%s"}],"gasUrl":""}\n' "$n" "$n" >"$work/v$n/words.json"
  "$src/scripts/package-installer" "$work/setup" "9.9.$n" "$work/v$n/lumivale.exe" "$work/v$n/words.json" \
    >>"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "the installer of 9.9.$n was not made"; }
done

# run_setup SETUP ARGS...: runs it and waits for it; prints nothing.
run_setup() {
  local setup=$1; shift
  "$wine" "$setup" "$@"
}
# reg_value KEY NAME: the data of a value, as reg prints it; empty when there
# is none.
reg_value() {
  local out rc=0
  out=$(WINEDEBUG=err+all "$wine" reg query "$1" /v "$2" 2>"$work/reg.err") || rc=$?
  if [ "$rc" -ne 0 ] && ! grep -q "Unable to find" <<<"$out"; then
    echo "reg query $1 /v $2: status $rc: $(tr -d '\r' <<<"$out") $(tr -d '\r' <"$work/reg.err")" >&2
  fi
  tr -d '\r' <<<"$out" | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
# in_prefix PID: the process runs in this test's prefix.
in_prefix() { { tr '\0' '\n' <"/proc/$1/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; }
# program_pids [PARENT]: the lumivale.exe processes of this prefix installed
# in PARENT\Lumivale (default Programs; not those that ended and wait to be
# reaped: their environment reads empty).
program_pids() {
  local p
  for p in $(pgrep -f 'lumivale\.exe' || true); do
    in_prefix "$p" || continue
    { tr '\0' '\n' <"/proc/$p/cmdline"; } 2>/dev/null | grep -qiF "${1:-Programs}\\Lumivale\\lumivale.exe" && echo "$p"
  done
  return 0
}
no_program() { [ -z "$(program_pids)" ]; }
# prefix_idle: nothing of this prefix runs but its server and Wine's own
# services, which stay with a persistent server.
prefix_idle() {
  local p cmd
  for p in $(pgrep -f . || true); do
    [[ $(readlink "/proc/$p/exe" 2>/dev/null) == /usr/lib/wine/* ]] || continue
    in_prefix "$p" || continue
    cmd=$({ tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null) || continue
    case ${cmd,,} in
      "" | /usr/lib/wine/wineserver*) ;;
      'c:\windows\system32\'services.exe* | 'c:\windows\system32\'winedevice.exe* | \
        'c:\windows\system32\'plugplay.exe* | 'c:\windows\system32\'svchost.exe* | \
        'c:\windows\system32\'explorer.exe* | 'c:\windows\system32\'rpcss.exe* | \
        'c:\windows\system32\'conhost.exe*) ;;
      *) return 1 ;;
    esac
  done
}
word_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# log_says TEXT: the last install's log (UTF-16) holds TEXT.
log_says() { iconv -f UTF-16 -t UTF-8 "$setup_log" | tr -d '\r' | grep -qF "$1"; }

# ---- a silent install
run_setup "$setup1" /S || fail "the silent install ended with status $?"
[ "$(ls "$dir" | tr '\n' ' ')" = "lumivale.exe uninstall.exe words.json " ] || fail "installed: $(ls "$dir")"
cmp "$build/lumivale.exe" "$dir/lumivale.exe" || fail "the installed lumivale.exe is not the built one"
cmp "$build/words.json" "$dir/words.json" || fail "the installed words.json is not the built one"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
strings -el "$shortcut" | grep -qiF "$win_dir\\lumivale.exe" || fail "the shortcut does not start the installed program"
expect_value() {
  local got
  got=$(reg_value "$uninst_key" "$1")
  [ "$got" = "$2" ] || fail "$1 is '$got', not '$2'"
}
expect_value DisplayName Lumivale
expect_value DisplayVersion "$version"
expect_value Publisher norvik-tools
expect_value DisplayIcon "$win_dir\\lumivale.exe,0"
expect_value UninstallString "\"$win_dir\\uninstall.exe\""
expect_value QuietUninstallString "\"$win_dir\\uninstall.exe\" /S"
expect_value NoModify 0x1
expect_value NoRepair 0x1
expect_value URLInfoAbout "$(cat "$build/homepage.txt")"
expect_value HelpLink "$(cat "$build/homepage.txt")"
expect_value VersionMajor "0x$(printf %x "${version%%.*}")"
minor=${version#*.}
expect_value VersionMinor "0x$(printf %x "${minor%%.*}")"
[[ $(reg_value "$uninst_key" InstallDate) =~ ^20[0-9][0-9](0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])$ ]] ||
  fail "InstallDate is '$(reg_value "$uninst_key" InstallDate)'"
strings -el "$shortcut" | grep -qF "Keeps one Japanese word in view" || fail "the shortcut has no description"
# Each file's version information names it for what it is.
version_string() { strings -el "$1" | grep -A1 -x "$2" | sed -n 2p; }
for row in "$dir/uninstall.exe|FileDescription|Lumivale Uninstaller" "$dir/uninstall.exe|OriginalFilename|uninstall.exe" \
  "$setup1|FileDescription|Lumivale Setup" "$dir/lumivale.exe|FileDescription|Lumivale" \
  "$dir/lumivale.exe|LegalCopyright|Copyright (C) 2026 norvik-tools"; do
  IFS='|' read -r file key want <<<"$row"
  [ "$(version_string "$file" "$key")" = "$want" ] ||
    fail "$(basename "$file")'s $key is '$(version_string "$file" "$key")', not '$want'"
done
echo "the uninstall entry, as reg prints it:"
"$wine" reg query "$uninst_key" 2>/dev/null | tr -d '\r' | sed '/^$/d; s/^/  /'
size=$(reg_value "$uninst_key" EstimatedSize)
files_kib=$(du -k --apparent-size -c "$dir"/* | tail -n 1 | cut -f1)
[ $((size)) -ge $((files_kib - 4)) ] && [ $((size)) -le $((files_kib + 4)) ] ||
  fail "EstimatedSize is $size KiB for $files_kib KiB of files"
no_program || fail "a silent install without /RUN started the program"
echo "silent install: files, shortcut and uninstall entry in place"

# ---- an upgrade with the list untouched: replaced; /RUN starts the program
run_setup "$work/setup/lumivale-setup-9.9.2-x64.exe" /S /RUN || fail "the upgrade to 9.9.2 ended with status $?"
cmp "$work/v2/words.json" "$dir/words.json" || fail "an unchanged words.json was not replaced"
[ ! -e "$dir/words.json.new" ] || fail "words.json.new beside an unchanged words.json"
log_says "words.json: the new list." || fail "the log does not say the list was replaced: $(iconv -f UTF-16 "$setup_log")"
expect_value DisplayVersion 9.9.2
wait_for 30 word_shown 版2 || fail "the installed program did not show its word after /RUN"
old_pids=$(program_pids)
[ -n "$old_pids" ] || fail "the installed program is not running"
echo "upgrade: unchanged words.json replaced; the installed program started (/RUN)"

# ---- an upgrade while it runs, with the list edited
printf '{"words":[{"word":"編集","url":"https://example.org/e"}],"gasUrl":""}\n' >"$dir/words.json"
cp "$dir/words.json" "$work/edited.json"
run_setup "$work/setup/lumivale-setup-9.9.3-x64.exe" /S || fail "the upgrade to 9.9.3 ended with status $?"
new_pids=$(program_pids)
for p in $old_pids; do
  ! grep -qx "$p" <<<"$new_pids" || fail "the old program ($p) still runs"
done
cmp "$work/v3/lumivale.exe" "$dir/lumivale.exe" || fail "the new lumivale.exe is not in place"
cmp "$work/edited.json" "$dir/words.json" || fail "the edited words.json was not kept"
cmp "$work/v3/words.json" "$dir/words.json.new" || fail "the new words.json is not beside it as words.json.new"
log_says "words.json: kept, as it was edited. The new list: $win_dir\words.json.new" ||
  fail "the log does not say the edited list was kept: $(iconv -f UTF-16 "$setup_log")"
# Started again, from the new exe, with the kept list.
wait_for 30 word_shown 編集 || fail "the program was not started again"
new_pids=$(program_pids)
[ -n "$new_pids" ] || fail "no new program runs ($new_pids, was $old_pids)"
expect_value DisplayVersion 9.9.3
echo "upgrade while running: old program ended, new one running, edited words.json kept, words.json.new beside, logged"

# ---- the user adopts the new list: the next upgrade replaces it
mv "$dir/words.json.new" "$dir/words.json"
run_setup "$work/setup/lumivale-setup-9.9.2-x64.exe" /S || fail "the upgrade after adopting the list ended with status $?"
cmp "$work/v2/words.json" "$dir/words.json" || fail "an adopted shipped list counted as edited"
[ ! -e "$dir/words.json.new" ] || fail "words.json.new beside an adopted shipped list"
wait_for 30 word_shown 版2 || fail "the program was not started again with the new list"
echo "an adopted words.json.new: replaced by the next upgrade as unedited"

# ---- an upgrade into another folder, the program running from the old one
# with open at login on and the list edited
moved_dir="$WINEPREFIX/drive_c/Apps/Lumivale"
moved_win='C:\Apps\Lumivale'
"$wine" reg add "$run_key" /v Lumivale /t REG_SZ /d "\"$win_dir\\lumivale.exe\"" /f >/dev/null 2>&1
cp "$work/edited.json" "$dir/words.json"
old_pids=$(program_pids)
[ -n "$old_pids" ] || fail "the program does not run before the move"
run_setup "$work/setup/lumivale-setup-9.9.3-x64.exe" /S "/D=$moved_win" || fail "the install into $moved_win ended with status $?"
for p in $old_pids; do
  ! grep -qx "$p" <<<"$(program_pids)" || fail "the program from the old folder ($p) still runs"
done
[ ! -e "$dir" ] || fail "the old folder is left: $(ls -A "$dir")"
[ "$(ls "$moved_dir" | tr '\n' ' ')" = "lumivale.exe uninstall.exe words.json words.json.new " ] ||
  fail "the new folder holds: $(ls "$moved_dir")"
cmp "$work/edited.json" "$moved_dir/words.json" || fail "the edited words.json did not move with the program"
cmp "$work/v3/words.json" "$moved_dir/words.json.new" || fail "the new list is not beside the moved one"
[ "$(reg_value "$run_key" Lumivale)" = "\"$moved_win\\lumivale.exe\"" ] ||
  fail "the Run value is '$(reg_value "$run_key" Lumivale)'"
expect_value InstallLocation "$moved_win"
strings -el "$shortcut" | grep -qiF "$moved_win\\lumivale.exe" || fail "the shortcut does not follow the move"
wait_for 30 word_shown 編集 || fail "the moved program was not started again"
[ -n "$(program_pids Apps)" ] || fail "no program runs from the new folder"
echo "upgrade into $moved_win: old copy closed, old folder removed, edited list moved, Run value follows"

# ---- a program that does not quit: the installer stops, nothing replaced
[ -f "$build/tests/win32/keeps_running.exe" ] || fail "no $build/tests/win32/keeps_running.exe: build the windows preset"
{
  "$wine" "$moved_win\\uninstall.exe" /S
  wait_for 60 prefix_idle || fail "the uninstaller did not end"
  [ ! -e "$moved_dir" ] || fail "the uninstall left the moved folder: $(ls -A "$moved_dir")"
  run_setup "$setup1" /S || fail "the install of $version failed"
  # The installed program's place, taken by one that ignores WM_CLOSE.
  holder_exe="$build/tests/win32/keeps_running.exe"
  cp "$holder_exe" "$dir/lumivale.exe"
  "$wine" "$dir/lumivale.exe" &
  holder=$!
  wait_for 30 word_shown keeps-running || fail "the program that keeps running did not start"
  status=0
  run_setup "$work/setup/lumivale-setup-9.9.2-x64.exe" /S || status=$?
  [ "$status" = 3 ] || fail "the install ended with status $status while the program did not quit"
  [ ! -e "$setup_log" ] || fail "an install that stopped left a log: $(iconv -f UTF-16 "$setup_log")"
  cmp "$holder_exe" "$dir/lumivale.exe" || fail "lumivale.exe was replaced although the program ran"
  cmp "$build/words.json" "$dir/words.json" || fail "words.json was replaced although the program ran"
  expect_value DisplayVersion "$version"
  "$wine" taskkill /f /im lumivale.exe >/dev/null 2>&1 || true
  wait "$holder" 2>/dev/null || true
  wait_for 10 no_program || fail "the program that keeps running did not end"
  echo "a program that does not quit: the installer stopped with status $status, nothing replaced"
}

# ---- a second Setup while the first waits on its first page
wizard_shown() { xdotool search --onlyvisible --name '^Lumivale Setup$' >/dev/null 2>&1; }
"$wine" "$setup1" &
first=$!
wait_for 60 wizard_shown || fail "the first Setup's window did not appear"
before=$(cd "$dir" && sha256sum ./*; "$wine" reg query "$uninst_key" 2>/dev/null)
status=0
run_setup "$work/setup/lumivale-setup-9.9.2-x64.exe" /S || status=$?
[ "$status" = 4 ] || fail "a second Setup ended with status $status, not 4"
# With its window it brings the first forward and asks nothing (a message
# box would wait for the timeout).
status=0
timeout 60 "$wine" "$work/setup/lumivale-setup-9.9.2-x64.exe" || status=$?
[ "$status" = 4 ] || fail "a second Setup with its window ended with status $status, not 4"
[ "$(cd "$dir" && sha256sum ./*; "$wine" reg query "$uninst_key" 2>/dev/null)" = "$before" ] ||
  fail "a second Setup changed the installed files or the uninstall entry"
kill -0 "$first" 2>/dev/null && wizard_shown || fail "the first Setup did not stay"
kill "$first"
wait "$first" 2>/dev/null || true
wait_for 60 prefix_idle || fail "the first Setup did not end"
echo "a second Setup: ended with status 4, nothing changed, the first left waiting"

# ---- a silent uninstall
mkdir -p "$user_dir/AppData/Roaming/Lumivale"
echo '{}' >"$user_dir/AppData/Roaming/Lumivale/settings.json"
"$wine" reg add "$run_key" /v Lumivale /t REG_SZ /d "\"$win_dir\\lumivale.exe\"" /f >/dev/null 2>&1
"$wine" reg add "$approved_key" /v Lumivale /t REG_BINARY /d 020000000000000000000000 /f >/dev/null 2>&1
[ -n "$(reg_value "$run_key" Lumivale)" ] || fail "the Run value was not set up"
"$wine" "$win_dir\\uninstall.exe" /S || fail "the uninstaller ended with status $?"
# It runs on as a copy of itself in the temporary folder: wait for every
# process of the prefix to end.
wait_for 60 prefix_idle || fail "the uninstaller's copy did not end"
[ ! -e "$dir" ] || fail "the program folder is left: $(ls -A "$dir")"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
! "$wine" reg query "$uninst_key" >/dev/null 2>&1 || fail "the uninstall entry is left"
[ -z "$(reg_value "$run_key" Lumivale)" ] || fail "the Run value is left"
[ -z "$(reg_value "$approved_key" Lumivale)" ] || fail "the start-up approval record is left"
[ -f "$user_dir/AppData/Roaming/Lumivale/settings.json" ] || fail "%APPDATA%\\Lumivale was not kept"
no_program || fail "the program still runs after the uninstall"
echo "silent uninstall: all gone but %APPDATA%\\Lumivale; Run value and approval record removed"
