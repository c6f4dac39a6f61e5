#!/usr/bin/env bash
# The real program on a display with a notification area: its icon is
# embedded, a left click opens the menu and Esc closes it, a right click
# opens it too, and picking "終了" (the last item) ends it with status 0 and
# takes the icon away.
# Usage (on a display): tray_program.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
scratch_dir work
pid=
at_exit 'stop_process "$pid"'
export APPDATA="$work/appdata"  # the per-user files stay in the scratch folder
mkdir -p "$APPDATA/Lumivale"
echo '[{"word": "語彙", "url": "https://example.org/1"}]' >"$APPDATA/Lumivale/words-cache.json"

visible_windows() { xdotool search --onlyvisible --classname lumivale 2>/dev/null | sort || true; }

"$program" &
pid=$!
wait_for 20 tray_icon_shown || { echo "FAIL: icon not embedded in the notification area"; exit 1; }
read -r size x y < <(tray_icons | head -1)
w=${size%x*}; h=${size#*x}
echo "icon ${w}x${h} at $x,$y"

new_windows() { comm -13 <(echo "$before") <(visible_windows); }
menu_open() { [ -n "$(new_windows)" ]; }
menu_closed() { [ -z "$(new_windows)" ]; }

# The icon has no action of its own: a left click opens the menu too.
before=$(visible_windows)
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
wait_for 10 menu_open || { echo "FAIL: left click opened no menu"; exit 1; }
echo "left click: menu open"
xdotool key Escape
wait_for 10 menu_closed || { echo "FAIL: the menu did not close on Esc"; exit 1; }

before=$(visible_windows)
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 3
wait_for 10 menu_open || { echo "FAIL: right click opened no menu"; exit 1; }

# The menu is the window the click brought up; its last item is "終了".
menu=$(new_windows | head -1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "menu ${WIDTH}x${HEIGHT} at $X,$Y"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) click 1

ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 10 ended || { echo "FAIL: still running after 終了"; exit 1; }
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
[ -z "$(tray_icons)" ] || { echo "FAIL: icon still in the notification area"; exit 1; }
echo "ok: ended with status 0, icon gone"
