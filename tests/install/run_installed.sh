#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program
# from another folder, with a scratch HOME and APPDATA, on a virtual display.
# Checks the installed layout, that the program read the installed
# share/lumivale/words.json (its file system calls, traced), that it looked
# for its per-user files under APPDATA, that its word window came up on the
# display, and that it ended with status 0 on a termination request without
# writing anything at start or at quit.
# Usage: run_installed.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/on_display.sh"

rm -rf "$work"
prefix="$work/prefix"
mkdir -p "$work/home" "$work/appdata" "$work/elsewhere" "$work/runtime" "$work/trace"
chmod 700 "$work/runtime"

# ---- install
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
[ -x "$prefix/bin/lumivale" ] || fail "no executable in bin/"
cmp "$build/words.json" "$prefix/share/lumivale/words.json" || fail "installed words.json is not the built one"
[ -s "$prefix/share/icons/hicolor/scalable/apps/lumivale.svg" ] || fail "no icon"
desktop="$prefix/share/applications/lumivale.desktop"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qxF "Exec=$prefix/bin/lumivale" "$desktop" || fail "desktop entry does not start the installed program"
grep -qxF "Icon=lumivale" "$desktop" || fail "desktop entry names another icon"

# ---- run from another folder; a words.json there must not be read
printf '{"words": [{"word": "decoy", "url": "https://example.org/decoy"}], "gasUrl": ""}' \
  >"$work/elsewhere/words.json"
# One trace file per thread, so that no call is split across lines.
run_on_display "$work" "$work/elsewhere" \
  strace -ff -e trace=%file,read,close -o "$work/trace/t" "$prefix/bin/lumivale"

# ---- what it read
installed="$prefix/share/lumivale/words.json"
size=$(stat -c %s "$installed")
# The bytes read through the descriptor that opened the installed list, in
# the trace of the thread that opened it.
opener=$(grep -lF "openat(AT_FDCWD, \"$installed\", " "$work"/trace/t.* | head -n 1 || true)
[ -n "$opener" ] || fail "it never opened the installed words.json"
read_bytes=$(awk -v path="\"$installed\"" '
  index($0, "openat(AT_FDCWD, " path ", ") == 1 && $NF ~ /^[0-9]+$/ { fd = $NF; total = 0; next }
  fd != "" && index($0, "read(" fd ", ") == 1 && $NF ~ /^[0-9]+$/ { total += $NF; next }
  fd != "" && index($0, "close(" fd ")") == 1 { print total; fd = "" }
' "$opener" | head -n 1)
[ "${read_bytes:-0}" = "$size" ] || fail "the installed words.json was not read whole (read ${read_bytes:-nothing} of $size bytes)"
grep -qF "$work/elsewhere/words.json" "$work"/trace/t.* && fail "it looked for words.json in the folder it was started from"
grep -qF "\"$work/appdata/Lumivale/words-cache.json\"" "$work"/trace/t.* || fail "it did not look for the cache under APPDATA"
grep -qF "\"$work/appdata/Lumivale/settings.json\"" "$work"/trace/t.* || fail "it did not look for the settings under APPDATA"

# ---- how it ran
expect_ended_zero "$work" installed
# Only the lock that keeps a second start out; no settings, no cache.
written=$(cd "$work/appdata" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$written" = "./Lumivale ./Lumivale/lumivale.lock " ] || [ -z "$written" ] ||
  fail "it wrote per-user files at start or at quit: $written"
echo "installed program read $installed ($size bytes), came up and ended with status 0"
