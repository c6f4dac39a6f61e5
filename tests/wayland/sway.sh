#!/usr/bin/env bash
# The program on sway with waybar (tests/wayland/sway_session.sh). sway will
# not run as root: it runs as nobody, with the program, its module and the
# pictures in a folder of that user's.
# Usage: sway.sh BUILD_FOLDER SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
build="$1"
shots="$2"
mkdir -p "$shots"
if [ "$(id -u)" -ne 0 ]; then
  exec dbus-run-session -- "$here/sway_session.sh" "$build" "$shots"
fi
scratch_dir work
chmod 755 "$work"
install -d -o nobody -g nogroup "$work/nobody"
install -o nobody -g nogroup -m 755 "$build/lumivale" "$build/lumivale-wayland.so" "$work/nobody/"
install -o nobody -g nogroup -m 644 "$build/words.json" "$work/nobody/"
status=0
runuser -u nobody -- env -i PATH="$PATH" HOME="$work/nobody" LANG=C.UTF-8 TMPDIR="$work/nobody" \
  dbus-run-session -- "$here/sway_session.sh" "$work/nobody" "$work/nobody" || status=$?
for mode in overlay taskbar; do
  [ ! -f "$work/nobody/sway-$mode.png" ] || cp "$work/nobody/sway-$mode.png" "$shots/"
done
exit "$status"
