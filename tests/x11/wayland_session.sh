#!/usr/bin/env bash
# The real program in a Wayland session (weston's headless compositor) that
# also reaches the virtual X display: it takes Qt's X11 platform, so its word
# window stands on the X display where the placement puts it and its icon
# goes to the X notification area. A user's own QT_QPA_PLATFORM=wayland is
# kept: then the window goes to the compositor instead.
# Usage (on a display with a notification area, 1920x1080): wayland_session.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
scratch_dir work
pid=
weston_pid=
at_exit 'stop_process "$weston_pid"'
at_exit 'stop_process "$pid"'
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/program" "$work/appdata" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "波", "url": "https://example.org/nami"}]}' >"$work/program/words.json"

export XDG_RUNTIME_DIR="$work/runtime"
weston --backend=headless-backend.so --socket=lumivale-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for 20 test -S "$XDG_RUNTIME_DIR/lumivale-test" || { cat "$work/weston.log"; fail "weston did not start"; }

session() {  # session VAR=VALUE...: the program in the Wayland session
  env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=lumivale-test \
    APPDATA="$work/appdata" HOME="$work/home" "$@" "$work/program/lumivale" &
  pid=$!
}
word_window() { xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | head -1; }
window_shown() { [ -n "$(word_window)" ]; }
icon_embedded() { tray_icon_shown; }

session
wait_for 30 window_shown || fail "no word window on the X display"
wait_for 20 icon_embedded || fail "no icon in the X notification area"
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
expected_place() {
  # No window manager reserves a strip here, so the taskbar is the screen's
  # bottom edge: overlay mode puts the window at the bottom centre.
  local x=$(((sw - WIDTH) / 2)) y=$((sh - HEIGHT))
  x=$((x < 0 ? 0 : x > sw - WIDTH ? sw - WIDTH : x))
  y=$((y < 0 ? 0 : y > sh - HEIGHT ? sh - HEIGHT : y))
  echo "$x $y"
}
placed() {
  eval "$(xdotool getwindowgeometry --shell "$(word_window)")"
  read -r ex ey < <(expected_place)
  [ "$X" -eq "$ex" ] && [ "$Y" -eq "$ey" ]
}
wait_for 20 placed || fail "word window ${WIDTH}x${HEIGHT} at $X,$Y, wanted $ex,$ey"
echo "ok: in the Wayland session the word window is on the X display, ${WIDTH}x${HEIGHT} at $X,$Y"
kill "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "ended with status $status on SIGTERM"
gone() { ! window_shown; }
wait_for 10 gone || fail "the word window stayed"

# The user's own choice stands: the compositor gets the window.
session QT_QPA_PLATFORM=wayland
alive() { kill -0 "$pid" 2>/dev/null; }
# Give a window on the X display every chance to show up.
if wait_for 5 window_shown; then fail "QT_QPA_PLATFORM=wayland was overridden"; fi
alive || fail "the program did not run on the compositor"
echo "ok: with QT_QPA_PLATFORM=wayland the program runs on the compositor, not on X"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# A DISPLAY left over from another session, naming no X server: the program
# goes on to the compositor instead of aborting, and ends normally.
dead=99
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
session DISPLAY=":$dead"
ended() { ! kill -0 "$pid" 2>/dev/null; }
if wait_for 3 ended; then
  status=0
  wait "$pid" || status=$?
  fail "with DISPLAY=:$dead (no server) the program ended at once, status $status"
fi
kill "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "with a stale DISPLAY it ended with status $status on SIGTERM"
echo "ok: with a stale DISPLAY (:$dead) the program runs on the compositor and ends normally"
