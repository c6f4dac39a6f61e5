#!/usr/bin/env bash
# The program on sway with waybar (tests/wayland/sway_session.sh). sway will
# not run as root: it runs as nobody, with the program, its module and the
# pictures in a folder of that user's.
# Usage: VIRTUAL_POINTER=PROGRAM sway.sh BUILD_FOLDER SCREENSHOT_FOLDER MODULE_FOLDER [SESSION [ARGS...]]
#   MODULE_FOLDER: where the install puts the module, relative to the prefix
#   SESSION: the session script of this folder to run (sway_session.sh),
#   with its own ARGS after the two folders
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
build="$1"
shots="$2"
module_dir="$3"
session_name=${4:-sway_session.sh}
shift $(($# < 4 ? $# : 4))
mkdir -p "$shots"
scratch_dir work
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ]; then owner=(-o nobody -g nogroup); else owner=(); fi
install -d "${owner[@]}" "$work/nobody" "$work/nobody/bin" "$work/nobody/$module_dir"
install "${owner[@]}" -m 755 "$build/lumivale" "$work/nobody/bin/"
install "${owner[@]}" -m 644 "$build/words.json" "$work/nobody/bin/"
install "${owner[@]}" -m 644 "$build/lumivale-wayland.so" "$work/nobody/$module_dir/"
install "${owner[@]}" -m 755 "$VIRTUAL_POINTER" "$work/nobody/"
source_copy "$work/source" "tests/wayland/$session_name" tests/wayland/tray_menu.py
session="$work/source/tests/wayland/$session_name"
if [ "$(id -u)" -ne 0 ]; then
  VIRTUAL_POINTER="$work/nobody/virtual_pointer" dbus-run-session -- "$session" "$work/nobody/bin" "$shots" "$@"
  exit
fi
status=0
runuser -u nobody -- env -i PATH="$PATH" HOME="$work/nobody" LANG=C.UTF-8 TMPDIR="$work/nobody" \
  VIRTUAL_POINTER="$work/nobody/virtual_pointer" \
  dbus-run-session -- "$session" "$work/nobody/bin" "$work/nobody" "$@" || status=$?
for shot in "$work"/nobody/sway-*.png; do
  [ ! -f "$shot" ] || cp "$shot" "$shots/"
done
exit "$status"
