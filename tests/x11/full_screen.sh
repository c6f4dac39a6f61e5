#!/usr/bin/env bash
# A full-screen terminal in front: the word window is off the screen (never
# over the terminal) from the terminal's start on and through the next word,
# and back as soon as the terminal ends. openbox and IceWM (as Debian
# packages them) keep a full-screen window above an always-on-top one;
# xfwm4 lets the always-on-top one cover it, so there only stepping aside
# keeps the terminal in view.
# Usage (on a display with a notification area):
#   full_screen.sh openbox|icewm|xfwm4 PROGRAM [SHOT_PREFIX]
#   with SHOT_PREFIX, the screen is saved as SHOT_PREFIX-in-front.png (the
#   terminal in front, after the next word) and SHOT_PREFIX-closed.png.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
wm="$1"
program="$2"
shot="${3:-}"
command -v "$wm" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }
command -v xterm >/dev/null || { echo "SKIP: xterm is not installed"; exit 77; }
scratch_dir work
private_home "$work"
wm_pid= pid= term=
at_exit 'stop_process "$wm_pid"'
at_exit 'stop_process "$pid"'
at_exit 'stop_process "$term"'
fail() { echo "FAIL: $wm: $*"; exit 1; }

supporting_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
case "$wm" in
  openbox) openbox --startup "touch $(printf %q "$work/started")" >"$work/wm.log" 2>&1 &
           wm_pid=$!
           wait_for 20 test -e "$work/started" || fail "openbox did not start" ;;
  icewm) icewm >"$work/wm.log" 2>&1 &
         wm_pid=$!
         wait_for 20 supporting_wm || fail "IceWM did not start" ;;
  xfwm4) # Its settings come through xfconf, on a session bus of its own.
         bus_pid=
         at_exit 'kill "$bus_pid" 2>/dev/null || true'
         { read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --nosyslog \
           --print-address=1 --print-pid=1)
         export DBUS_SESSION_BUS_ADDRESS
         xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 &
         wm_pid=$!
         wait_for 20 supporting_wm || fail "xfwm4 did not start" ;;
  *) fail "no such window manager here" ;;
esac

mkdir -p "$work/appdata/Lumivale"
cat >"$work/appdata/Lumivale/words-cache.json" <<'JSON'
[{"word": "映画", "url": ""}, {"word": "画面", "url": ""}, {"word": "全体", "url": ""}]
JSON
echo '{"intervalSeconds": 15, "displayMode": "overlay"}' >"$work/appdata/Lumivale/settings.json"
APPDATA="$work/appdata" QT_QPA_PLATFORM=xcb "$program" &
pid=$!

# The word window: of the program's shown windows named "Lumivale", the one
# that is no tray icon (the widest; an icon is at most 64 pixels wide).
word_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Lumivale$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$WIDTH" -gt 64 ] && { echo "$w"; return; }
  done
}
has_word_window() { [ -n "$(word_window)" ]; }
wait_for 20 has_word_window || fail "no word window"
word=$(word_window)
eval "$(xdotool getwindowgeometry --shell "$word")"
word_x=$X word_y=$Y word_w=$WIDTH word_h=$HEIGHT
mapped() { xwininfo -id "$word" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { ! mapped; }
# The tray icon: the program's small window docked in whichever panel holds
# it (trayer's, or IceWM's own, which takes the notification area over);
# "WxH X Y" (absolute position).
icon_place() {
  xwininfo -root -tree 2>/dev/null | awk -v word="$(printf '0x%x' "$word")" '
    index($0, "(\"lumivale\" \"Lumivale\")") && $1 != word {
      n = split($0, f, " "); split(f[n], abs, "+"); split(f[n-1], size, "+"); split(size[1], wh, "x")
      if (wh[1] > 4 && wh[1] <= 64 && wh[2] > 4 && wh[2] <= 64) { print size[1], abs[2], abs[3]; exit } }'
}
icon_shown() { [ -n "$(icon_place)" ]; }
# The icon's picture: its pixels on the screen.
icon() {
  local size x y
  read -r size x y < <(icon_place) || return 1
  import -window root -crop "$size+$x+$y" png:- 2>/dev/null | md5sum
}
# The word window's colour inside its left edge, as the screen shows it.
centre_colour() {
  import -window root -crop "1x1+$((word_x + 3))+$((word_y + word_h / 2))" txt:- 2>/dev/null |
    sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | tail -1 | tr a-f A-F
}
wait_for 20 icon_shown || fail "no tray icon"
shown_colour=$(centre_colour)

first_icon=$(icon)
xterm -fullscreen -bg '#204060' -title full-screen-terminal &
term=$!
terminal() { xdotool search --onlyvisible --pid "$term" 2>/dev/null | head -1; }
full_screen() {
  local t
  t=$(terminal) && [ -n "$t" ] && xprop -id "$t" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN
}
wait_for 20 full_screen || fail "the terminal did not go full-screen"
# Off the screen at once: the window manager's notice of the new active
# window is enough.
wait_for 5 unmapped ||
  fail "the word window stays over the full-screen terminal"
# The terminal covers the tray icon too: the next word is seen on it once
# the terminal has ended. Meanwhile the timer brings one (an interval is 15
# seconds) and the word window must stay off throughout.
end=$((SECONDS + 20))
while [ "$SECONDS" -lt "$end" ]; do
  mapped && fail "the word window came back over the terminal"
  sleep 0.1
done
[ "$(centre_colour)" != "$shown_colour" ] || fail "the word window shows over the terminal"
echo "ok: $wm: off the screen while the terminal is full-screen, through the next word"
[ -z "$shot" ] || import -window root "$shot-in-front.png"

stop_process "$term"
term=
start=$(date +%s%N)
wait_for 5 mapped || fail "not back after the terminal ended"
echo "ok: $wm: back $(( ($(date +%s%N) - start) / 1000000 )) ms after the terminal ended"
[ "$(icon)" != "$first_icon" ] || fail "no new word came while the terminal was in front"
in_view() { [ "$(centre_colour)" = "$shown_colour" ]; }
wait_for 5 in_view || fail "back, but not in view at its place"
[ -z "$shot" ] || import -window root "$shot-closed.png"
