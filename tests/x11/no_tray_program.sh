#!/usr/bin/env bash
# The real program on a display that has no notification area yet: a right
# press on the word window opens the tray menu at the pointer. A panel
# started later, and started again, takes the icon, and while one is there
# the right press does nothing. With the panel gone again, "終了" from the
# word window's menu ends the program with status 0.
# Usage (on a display without a notification area):
#   no_tray_program.sh PROGRAM [SCREENSHOT.png]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
need_trayer
program="$1"
shot="${2:-}"
scratch_dir work
pid=
trayer_pid=
at_exit 'stop_process "$trayer_pid"'
at_exit 'stop_process "$pid"'
mkdir -p "$work/program" "$work/appdata" "$work/home"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "言葉", "url": "https://example.org/kotoba"}]}' >"$work/program/words.json"

fail() { echo "FAIL: $*"; exit 1; }
panel_up() { xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; }
panel_gone() { xwininfo -root -tree >"$work/tree" 2>/dev/null && ! grep -q '("panel" "trayer")' "$work/tree"; }
icon_embedded() { tray_icon_shown; }
start_panel() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x303030 >/dev/null 2>&1 &
  trayer_pid=$!
  wait_for 20 panel_up || fail "trayer did not come up"
}
stop_panel() {
  kill "$trayer_pid"
  wait "$trayer_pid" 2>/dev/null || true
  trayer_pid=
  wait_for 10 panel_gone || fail "trayer did not go"
}
visible_windows() { xdotool search --onlyvisible --classname lumivale 2>/dev/null | sort || true; }
new_windows() { comm -13 <(echo "$before") <(visible_windows); }
menu_open() { [ -n "$(new_windows)" ]; }

APPDATA="$work/appdata" HOME="$work/home" "$work/program/lumivale" &
pid=$!
word_window() { xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | head -1; }
word_window_shown() { [ -n "$(word_window)" ]; }
wait_for 20 word_window_shown ||
  fail "the word window did not appear"
word=$(word_window)
eval "$(xdotool getwindowgeometry --shell "$word")"
px=$((X + WIDTH / 2)); py=$((Y + HEIGHT / 2))
echo "word window ${WIDTH}x${HEIGHT} at $X,$Y"

# Right press with no notification area, at the pointer: the menu.
right_press_menu() {
  before=$(visible_windows)
  xdotool mousemove --sync "$px" "$py" click 3
  wait_for 10 menu_open || fail "$1: a right press on the word window opened no menu"
  menu=$(new_windows | head -1)
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  echo "$1: menu ${WIDTH}x${HEIGHT} at $X,$Y, pointer at $px,$py"
  # Qt moves a menu that would leave the screen, keeping the pointer on its edge.
  [ "$X" -le "$px" ] && [ "$px" -le $((X + WIDTH)) ] && [ "$Y" -le "$py" ] && [ "$py" -le $((Y + HEIGHT)) ] ||
    fail "$1: the menu is not at the pointer"
}
right_press_menu "no panel"
if [ -n "$shot" ]; then
  sleep 0.5  # let the menu finish painting
  import -window root "$shot"
  echo "screenshot: $shot"
fi
xdotool key Escape
menu_closed() { [ -z "$(new_windows)" ]; }
wait_for 10 menu_closed || fail "the menu did not close"

# A panel started after the program takes the icon; now a right press
# does nothing.
start_panel
wait_for 20 icon_embedded || fail "the icon did not come to a panel started later"
echo "icon embedded in a panel started later"
before=$(visible_windows)
xdotool mousemove --sync "$px" "$py" click 3
# Give a menu every chance to show up.
if wait_for 2 menu_open; then fail "a right press opened a menu while a panel is there"; fi

# The panel ends and starts again: the icon comes back to it.
stop_panel
start_panel
wait_for 20 icon_embedded || fail "the icon did not come back to a restarted panel"
echo "icon embedded in the restarted panel"

# The panel goes for good: the word window's menu again, and its last item
# "終了" ends the program.
stop_panel
right_press_menu "panel gone"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) click 1
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 10 ended || fail "still running after 終了"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok: menu from the word window without a panel, icon in later panels, 終了 ends with 0"
