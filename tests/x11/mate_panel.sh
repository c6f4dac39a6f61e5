#!/usr/bin/env bash
# The real program under openbox with MATE's panel as Debian packages it
# (its packaged default layout: a top and a bottom panel, the notification
# area at the top right, which hosts the program's D-Bus item), on a session
# bus of its own. A left click on the icon makes the panel call the item's
# Activate with a point of its own (0, 25): the menu opens at the pointer,
# no more than 50 pixels from it, and Escape closes it.
# Usage (on a display without a notification area): mate_panel.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
command -v mate-panel >/dev/null || { echo "SKIP: mate-panel is not installed"; exit 77; }
scratch_dir work
die() { echo "FAIL: $*"; exit 1; }
private_home "$work"

start_session_bus "$work" || exit 1
start_openbox "$work" || exit 1
panel_pid= pid=
at_exit 'stop_process "$panel_pid"'
at_exit 'stop_process "$pid"'

mate-panel >"$work/panel.log" 2>&1 &
panel_pid=$!
wait_for 30 sni_watcher_up || { tail -20 "$work/panel.log"; die "mate-panel's notification area did not take the D-Bus watcher's name"; }

mkdir -p "$work/program" "$work/appdata"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "語彙の森", "url": "https://example.org/goi"}]}' >"$work/program/words.json"
APPDATA="$work/appdata" "$work/program/lumivale" >"$work/program.log" 2>&1 &
pid=$!

# The notification area is an applet in a process of its own, started by
# the session bus from the program its service file names (in
# /usr/lib/mate-panel on Debian 12, /usr/libexec/mate-panel on 13); holding
# the program's item alone, its window is the item's button.
applet_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' \
  /usr/share/dbus-1/services/org.mate.panel.applet.NotificationAreaAppletFactory.service 2>/dev/null) || true
[ -n "$applet_program" ] || die "mate-panel's notification area applet has no D-Bus service file"
icon=
icon_there() {
  local applet w
  applet=$(pgrep -n -f "^$applet_program( |$)") || return 1
  for w in $(xdotool search --onlyvisible --pid "$applet" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$WIDTH" -ge 16 ] && [ "$HEIGHT" -ge 16 ] && { icon="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"; return 0; }
  done
  return 1
}
wait_for 30 sni_registered || die "the program's item did not register with mate-panel's watcher"
wait_for 30 icon_there || die "no tray icon in mate-panel's notification area"
read -r ix iy <<<"$icon"
echo "mate-panel $(dpkg-query -W -f='${Version}' mate-panel): the program's icon at $ix,$iy"

failures=0
menu_open() { menu_opened_since "$before"; }
menu_closed() { ! menu_open; }
for round in 1 2 3; do
  before=$(visible_tops)
  # From beside the icon: a move to where the pointer is already never syncs.
  xdotool mousemove --sync $((ix - 2)) "$iy" mousemove --sync "$ix" "$iy" click 1
  if ! wait_for 10 menu_open; then
    echo "FAIL: round $round: the left click on the icon opened no menu"
    failures=$((failures + 1))
    continue
  fi
  dx=0 dy=0
  [ "$ix" -ge "$X" ] || dx=$((X - ix))
  [ "$ix" -lt $((X + WIDTH)) ] || dx=$((ix - X - WIDTH))
  [ "$iy" -ge "$Y" ] || dy=$((Y - iy))
  [ "$iy" -lt $((Y + HEIGHT)) ] || dy=$((iy - Y - HEIGHT))
  if [ "$dx" -le 50 ] && [ "$dy" -le 50 ]; then
    echo "ok: round $round: the left click opened the menu ${WIDTH}x${HEIGHT} at $X,$Y, at the pointer"
  else
    echo "FAIL: round $round: the menu ${WIDTH}x${HEIGHT} at $X,$Y is ${dx},${dy} pixels from the pointer at $ix,$iy"
    failures=$((failures + 1))
  fi
  xdotool key Escape
  wait_for 5 menu_closed || { echo "FAIL: round $round: Escape left the menu open"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "ok: mate-panel"
