#!/usr/bin/env bash
# GNOME Shell with Ubuntu's layout (the AppIndicator extension, which puts
# the program's icon in the top bar, and the dock on the left, fixed, full
# height), on this session bus, nested in a virtual X display; the program on
# the shell's Xwayland in both modes. The top bar holds the icon, so it is
# the taskbar; the shell draws it over every window, so the word window
# stands just below it in both modes. In each mode the word window must be
# in the shell's screenshot at start, after a right click on the icon and
# Escape (the pointer left on the bar), after a click on an empty stretch of
# the bar, and over a maximised, focused terminal. Saves ubuntu-MODE.png in
# the screenshot folder.
# Usage (on a private session bus, see scripts/test-gnome --ubuntu):
#   ubuntu_session.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
. "$here/../desktops/word_checks.sh"
program="$1"
shots="$2"
scratch_dir work
# The desktop not coming up is no fault of the program's: skipped.
die() {
  echo "skipped: $*"
  [ ! -s "${work:-}/shell.log" ] || { echo "--- gnome-shell said:"; tail -n 30 "$work/shell.log"; }
  exit 77
}

gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com', 'dash-to-dock@micxgx.gmail.com']"
dock=org.gnome.shell.extensions.dash-to-dock
gsettings set $dock dock-position LEFT
gsettings set $dock dock-fixed true
gsettings set $dock extend-height true
. "$here/shell.sh"
area_left() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\),.*/\1/p'; }
dock_up() { [ "$(area_left)" -gt 0 ] 2>/dev/null; }
wait_for 30 dock_up || die "the dock reserves no strip at the left"
wait_for 30 sni_watcher_up || die "the AppIndicator extension hosts no D-Bus tray"
echo "work area: $(xprop -root _NET_WORKAREA | sed 's/.*= //')"
take_screenshot() { screenshot "$1"; }
# The top bar without the program, to find its icon in: right of the clock.
take_screenshot "$work/bar-before.png" || die "the shell gave no screenshot"

xterm_pid=
at_exit 'stop_process "$xterm_pid"'
for mode in overlay taskbar; do
  mkdir -p "$work/$mode/Lumivale"
  echo '[{"word": "語彙", "url": "https://example.org/1"}]' >"$work/$mode/Lumivale/words-cache.json"
  echo "{\"intervalSeconds\": 120, \"displayMode\": \"$mode\"}" >"$work/$mode/Lumivale/settings.json"
  APPDATA="$work/$mode" HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" &
  pid=$!
  shown() { word=$(xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | head -1) && [ -n "$word" ]; }
  wait_for 20 shown || fail "$mode: the word window did not appear"
  # The icon: what is new in the top bar right of its middle.
  icon_box() { take_screenshot "$work/bar.png" && "$here/../desktops/pixels.py" diff "$work/bar-before.png" "$work/bar.png" 1100 0 780 "$area_top"; }
  icon_there() { read -r bx by bw bh < <(icon_box); }
  wait_for 20 icon_there || fail "$mode: no icon in the top bar"
  ix=$((bx + bw / 2)) iy=$((by + bh / 2))
  word_in_view "$mode, at start"
  echo "$mode: word window $(word_where); top bar 1920x$area_top, icon at $ix,$iy"
  [ "$Y" -eq "$area_top" ] && [ "$X" -eq $(((1920 - WIDTH) / 2)) ] ||
    fail "$mode: the word window stands at $X,$Y, not just below the top bar, centred"
  take_screenshot "$shots/ubuntu-$mode.png"

  # The icon's menu is the shell's own: it shows as pixels below the bar.
  take_screenshot "$work/no-menu.png"
  menu_changed() {
    take_screenshot "$work/now.png"
    "$here/../desktops/pixels.py" diff "$work/no-menu.png" "$work/now.png" 1100 $((area_top + 4)) 820 300 >/dev/null
  }
  user mousemove "$ix" "$iy" click 3
  wait_for 10 menu_changed || fail "$mode: a right click on the icon opened no menu"
  user key Escape
  wait_for 10 eval '! menu_changed' || fail "$mode: Escape left the icon's menu open"
  word_in_view "$mode, after a right click on the icon and Escape, the pointer on the bar"

  # An empty stretch of the bar, between the clock and the icon.
  user mousemove --sync 1300 $((area_top / 2)) click 1
  word_in_view "$mode, after a click on an empty spot of the bar"
  user key Escape

  xterm -maximized &
  xterm_pid=$!
  focused() {
    local t
    t=$(xdotool search --pid "$xterm_pid" 2>/dev/null | head -1) && [ -n "$t" ] &&
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$t" ]
  }
  wait_for 20 focused || fail "$mode: the terminal did not take the focus"
  word_in_view "$mode, over a maximised focused terminal"
  stop_process "$xterm_pid"
  xterm_pid=
  stop_process "$pid"
  pid=
done
word_checks_done "GNOME with Ubuntu's layout"
