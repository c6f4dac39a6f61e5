#!/usr/bin/env bash
# KDE Plasma on Wayland as Debian packages it, nested in a virtual X display
# (Xvfb) whose input reaches it as a user's would: kwin_wayland on its X11
# back-end with Xwayland, plasmashell with its packaged layout (a panel along
# the bottom with the system tray) and the program on Xwayland. A left click
# and a right click on the tray icon each open the menu at the icon, drawn
# by Plasma (no window of the program's own), and Escape, or a click on the
# desktop, closes it. Checked on the screen's pixels and the window list.
# Saves build/screenshots/plasma-wayland-left-click.png (right after a left
# click) and plasma-wayland-tray-icon.png (the icon on the panel, enlarged).
# Usage: plasma_wayland.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"

if [ "${1:-}" = --inside ]; then
  # Started by kwin_wayland, with DISPLAY (its Xwayland) and WAYLAND_DISPLAY.
  exec "$here/plasma_wayland.sh" --session "${@:2}"
fi

if [ "${1:-}" != --session ]; then
  for tool in kwin_wayland plasmashell; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool on this system"; exit 77; }
  done
  command -v kded6 >/dev/null || command -v kded5 >/dev/null || { echo "skipped: no kded6 or kded5 on this system"; exit 77; }
  program="$1"
  shots="$2"
  scratch_dir work
  mkdir -p "$shots"
  rm -f "$shots"/plasma-wayland-*.png
  private_home "$work"
  unset DISPLAY WAYLAND_DISPLAY
  . "$here/marked.sh"
  mark_session
  bus_pid=
  xvfb_pid=
  kwin_pid=
  at_exit end_marked
  at_exit 'stop_process "$bus_pid"'
  at_exit 'stop_process "$xvfb_pid"'
  at_exit 'stop_process "$kwin_pid"'
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/host-display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 20 test -s "$work/host-display" || { echo "FAIL: Xvfb did not start"; exit 1; }
  export LUMIVALE_HOST=":$(cat "$work/host-display")"
  export WAYLAND_DISPLAY="lumivale-$$"
  # The services the bus starts on demand get the session's Wayland display.
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
  bus_pid=$!
  wait_for 10 test -s "$work/bus" || { echo "FAIL: no session bus"; exit 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  # A copy has no file capability, which a container may not grant.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  echo "kwin_wayland $(dpkg-query -W -f='${Version}' kwin-wayland), plasmashell $(dpkg-query -W -f='${Version}' plasma-workspace)"
  # QPainter compositing: Xvfb's GL cannot bind pixmaps to EGL images.
  KWIN_COMPOSE=Q "$work/kwin_wayland" --x11-display "$LUMIVALE_HOST" --width 1920 --height 1080 --xwayland \
    --socket "$WAYLAND_DISPLAY" --no-lockscreen --no-global-shortcuts \
    --exit-with-session "$here/plasma_wayland.sh --inside $program $shots $work" >"$work/kwin.log" 2>&1 &
  kwin_pid=$!
  status=0
  wait "$kwin_pid" || true
  kwin_pid=
  cat "$work/session.log" 2>/dev/null || true
  [ -f "$work/result" ] || { echo "FAIL: the session did not run to its end"; tail -n 30 "$work/kwin.log"; exit 1; }
  exit "$(cat "$work/result")"
fi

program="$2"
shots="$3"
work="$4"
exec >"$work/session.log" 2>&1
echo 1 >"$work/result"
fail() {
  echo "FAIL: $*"
  tail -n 15 "$work/plasma.log" 2>/dev/null | sed 's/^/plasmashell: /'
  exit 1
}
user() { DISPLAY=$LUMIVALE_HOST xdotool "$@"; }
screen() { DISPLAY=$LUMIVALE_HOST import -window root "$1"; }
dbus-update-activation-environment DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR
echo "Xwayland on $DISPLAY"
plasma_pid=
kded_pid=
pid=
at_exit 'stop_process "$pid"'
at_exit 'stop_process "$plasma_pid"'
at_exit 'stop_process "$kded_pid"'
# kded holds the StatusNotifierWatcher; the tray in plasmashell's panel is
# its host. Plasma 6 has kded6, Plasma 5 kded5, each under its own name.
kded=kded6
command -v kded6 >/dev/null || kded=kded5
"$kded" >"$work/kded.log" 2>&1 &
kded_pid=$!
# Without a session manager kded stops at its first phase, before the
# watcher's: asked for it, as a session's later phase would.
load_watcher() {
  gdbus call --session --dest "org.kde.$kded" --object-path /kded --method "org.kde.$kded.loadModule" \
    statusnotifierwatcher 2>/dev/null | grep -q true
}
wait_for 30 load_watcher || fail "kded did not load the StatusNotifierWatcher"
QT_QPA_PLATFORM=wayland plasmashell >"$work/plasma.log" 2>&1 &
plasma_pid=$!
watcher() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
host_up() { watcher IsStatusNotifierHostRegistered | grep -q true; }
wait_for 60 host_up || fail "plasmashell's tray did not register as a host"

# One word, shown for five minutes: nothing on the screen changes unasked.
mkdir -p "$work/appdata/Lumivale"
echo '[{"word": "語彙", "url": "https://example.org/1"}]' >"$work/appdata/Lumivale/words-cache.json"
echo '{"intervalSeconds": 300}' >"$work/appdata/Lumivale/settings.json"
APPDATA="$work/appdata" QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pid=$!
item_up() { watcher RegisteredStatusNotifierItems | grep -q "'"; }
wait_for 30 item_up || fail "the program's item did not register"

# The panel along the bottom; the icon in it is the square of the picture's
# background colour.
panel_top=1080
icon_box() { screen "$work/now.png" && "$here/pixels.py" find "$work/now.png" 202024 960 1000 960 80; }
icon_shown() { [ -n "$(icon_box)" ]; }
wait_for 60 icon_shown || { screen "$shots/plasma-wayland-no-icon.png"; fail "no icon in the panel"; }
sleep 2  # the panel's own animations end
read -r ix iy iw ih < <(icon_box)
echo "the icon: ${iw}x${ih} at $ix,$iy"
cx=$((ix + iw / 2))
cy=$((iy + ih / 2))
# The panel's top edge: where the desktop above the icon ends.
panel_top=$((iy - 4))
while [ "$panel_top" -gt 900 ] && [ "$(convert "$work/now.png" -format "%[hex:u.p{$cx,$((panel_top - 1))}]" info:)" = \
  "$(convert "$work/now.png" -format "%[hex:u.p{$cx,$((iy - 3))}]" info:)" ]; do
  panel_top=$((panel_top - 1))
done
echo "the panel starts at y $panel_top"
convert "$work/now.png" -crop "$((iw + 16))x$((ih + 16))+$((ix - 8))+$((iy - 8))" +repage -scale 800% \
  "$shots/plasma-wayland-tray-icon.png"
# The desktop above the panel, where a menu opened from the tray stands.
changed() { screen "$work/now.png" && "$here/pixels.py" diff "$work/before.png" "$work/now.png" 0 0 1920 "$panel_top"; }
# Once the word window has found its place, the screen holds still.
screen "$work/before.png"
still() { changed >/dev/null && { cp "$work/now.png" "$work/before.png"; return 1; }; return 0; }
wait_for 20 still || fail "the desktop does not hold still"
program_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort || true; }
windows_before=$(program_windows)
menu_open() { [ -n "$(changed)" ]; }
menu_closed() { [ -z "$(changed)" ]; }
for case in "1 Escape" "3 Escape" "1 desktop" "3 desktop"; do
  read -r button dismiss <<<"$case"
  name=$([ "$button" = 1 ] && echo left || echo right)
  user mousemove --sync "$cx" "$cy" click "$button"
  wait_for 10 menu_open || fail "a $name click on the icon opened no menu"
  sleep 0.5  # it may still be growing
  read -r mx my mw mh < <(changed)
  echo "$name click: a menu ${mw}x${mh} at $mx,$my"
  [ "$button" != 1 ] || [ -f "$shots/plasma-wayland-left-click.png" ] || cp "$work/now.png" "$shots/plasma-wayland-left-click.png"
  [ "$mw" -gt 100 ] && [ "$mh" -gt 150 ] || fail "$name click: ${mw}x${mh} is no menu"
  # At the icon: standing on the panel, across the icon's column.
  [ $((my + mh)) -ge $((panel_top - 12)) ] || fail "$name click: the menu ends at y $((my + mh)), not at the panel"
  [ "$mx" -le $((cx + 40)) ] && [ $((mx + mw)) -ge $((cx - 40)) ] || fail "$name click: the menu is not at the icon (x $cx)"
  [ "$(program_windows)" = "$windows_before" ] || fail "$name click: the program opened a window of its own"
  if [ "$dismiss" = Escape ]; then
    user key Escape
    # Off the icon, whose tooltip would show.
    user mousemove --sync 300 300
  else
    user mousemove --sync 300 300 click 1
  fi
  wait_for 5 menu_closed || fail "$name click: the menu stayed after $dismiss"
  echo "$name click: $dismiss closed it"
  user mousemove --sync "$cx" "$((panel_top - 300))"
done
echo 0 >"$work/result"
echo "ok: on Plasma Wayland both clicks open the menu at the icon; Escape and a click on the desktop close it"
