#!/usr/bin/env bash
# The program on a whole X11 desktop from Debian's packages, with its
# packaged layout, on a session bus of its own, in both modes. In each the
# word window's pixels must be on the screen as the desktop shows it at
# start, after a right click on the tray icon and Escape (the pointer left on
# the panel), after a click on an empty spot of the panel, and over a
# maximised, focused terminal. Where the word window stands is printed.
# Skipped (77) when the desktop does not come up. Saves DESKTOP-MODE.png in
# SCREENSHOTS. The desktop gets a system bus of its own (Budgie's panel ends
# without one), in a private mount namespace: needs root, skipped without.
# Usage (on a virtual display without a notification area, 1920x1080):
#   x11_desktop.sh DESKTOP PROGRAM SCREENSHOTS
#   DESKTOP is cinnamon (with xapp-sn-watcher for D-Bus items), budgie
#   (budgie-wm and budgie-panel) or enlightenment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
. "$here/marked.sh"
. "$here/word_checks.sh"
if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for a private mount namespace"; exit 77; }
  exec unshare -m -- "$0" --inside "$@"
fi
shift
desktop="$1"
program="$2"
shots="$3"
scratch_dir work
skip() {
  echo "skipped: $*"
  local log
  for log in "$work"/*.log; do [ ! -s "$log" ] || { echo "--- ${log##*/}:"; tail -n 15 "$log"; }; done
  exit 77
}
[ -d /run/dbus ] && mount -t tmpfs tmpfs /run/dbus || skip "no /run/dbus to hold a system bus of its own"
dbus-daemon --system --nofork --nopidfile --print-address=3 3>"$work/system-bus" >/dev/null 2>&1 &
system_bus=$!
at_exit 'stop_process "$system_bus"'
wait_for 10 test -s "$work/system-bus" || skip "no system bus"
command -v xterm >/dev/null || skip "xterm is not installed"

private_home "$work"
mark_session
at_exit end_marked
start_session_bus "$work" || skip "no session bus"
pid=
xterm_pid=
at_exit 'stop_process "$pid"'
at_exit 'stop_process "$xterm_pid"'

# start DESKTOP-PROGRAM ARGS...: one of the desktop's programs, ended at exit.
start() {
  local name=${1##*/}
  "$@" >"$work/$name.log" 2>&1 &
  local p=$!
  at_exit "stop_process $p"
}
# While a window manager starts it may hold the server grabbed: the looks
# at the desktop until it is up are bounded, so that one that never lets go
# ends the test as a desktop that does not come up.
x_look() { timeout 5 "$@"; }
# installed_at_least PACKAGE VERSION: the installed PACKAGE is VERSION or later.
installed_at_least() { dpkg --compare-versions "$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null)" ge "$2"; }
wm_up() { x_look xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The work area's "X Y W H".
work_area() { x_look xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
# The server has been seen not to answer for longer than a client's limit
# right after its start: asked again, each look bounded, for a while.
screen_size() { read -r sw sh < <(timeout 5 xdotool getdisplaygeometry 2>/dev/null) && [ -n "${sh:-}" ]; }
sw= sh=
wait_for 90 screen_size || { echo "FAIL: the display never said its size"; exit 1; }
# panel_from_work_area: the strip along the top or the bottom that the work
# area leaves, as "X Y W H".
panel_from_work_area() {
  local ax ay aw ah
  read -r ax ay aw ah < <(work_area) || return 1
  if [ "$((ay + ah))" -lt "$sh" ]; then echo "0 $((ay + ah)) $sw $((sh - ay - ah))"
  elif [ "$ay" -gt 0 ]; then echo "0 0 $sw $ay"
  else return 1; fi
}
# panel_from_docks: the widest dock window, as "X Y W H".
panel_from_docks() {
  local w best= width=0 type
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue
    [[ $type == *_NET_WM_WINDOW_TYPE_DOCK* ]] || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$WIDTH" -gt "$width" ] && { width=$WIDTH; best="$X $Y $WIDTH $HEIGHT"; }
  done
  [ -n "$best" ] && echo "$best"
}

case "$desktop" in
  cinnamon)
    # The watcher serves only the desktops it is made for.
    export XDG_CURRENT_DESKTOP=X-Cinnamon
    # Cinnamon 6's window manager (Debian 13) starts no X session unless
    # told it is one; 5 (Debian 12) is left as its tests have known it.
    if installed_at_least cinnamon 6~; then
      export XDG_SESSION_TYPE=x11
    fi
    # Started as the session's autostart entry says (its program is in
    # /usr/libexec on Debian 12, in the multiarch library folder on 13).
    watcher=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' /etc/xdg/autostart/xapp-sn-watcher.desktop 2>/dev/null) || true
    [ -n "$watcher" ] || skip "xapp-sn-watcher is not installed"
    start "$watcher"
    start cinnamon --replace
    panel() { panel_from_work_area; }
    tray_ready() { sni_watcher_up; }
    ;;
  budgie)
    export XDG_CURRENT_DESKTOP=Budgie:GNOME XDG_SESSION_TYPE=x11
    start budgie-wm --replace
    wait_for 30 wm_up || skip "budgie-wm did not come up"
    # From Budgie 10.9 on (Debian 13) the panel's notification area is a
    # D-Bus host that asks, as it starts, for the watcher the session's
    # background services hold: they are started first, as Budgie's session
    # does. Before (Debian 12) that area is an X one, which shows the icon
    # once it is there.
    tray_ready() { true; }
    if installed_at_least budgie-core 10.9~; then
      start budgie-daemon --replace
      tray_ready() { sni_watcher_up; }
      wait_for 30 tray_ready || skip "budgie-daemon did not take the D-Bus watcher's name"
    fi
    start budgie-panel --replace
    panel() { panel_from_work_area; }
    ;;
  enlightenment)
    export XDG_CURRENT_DESKTOP=Enlightenment
    # Its packaged "standard" profile as the first-start wizard would copy
    # it, so that the wizard does not run.
    mkdir -p "$HOME/.e/e/config"
    cp -r /usr/share/enlightenment/data/config/standard "$HOME/.e/e/config/"
    export E_CONF_PROFILE=standard
    start enlightenment_start
    # Its shelf is drawn by its compositor, in no window: 40 pixels along
    # the bottom in that profile, the tray's D-Bus watcher its own.
    panel() { wm_up && echo "0 $((sh - 40)) $sw 40"; }
    tray_ready() { sni_watcher_up; }
    ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
# The icon picture's dark background, as the panel shows it.
icon_colour=202024
[ "$desktop" != enlightenment ] || icon_colour=202424
panel_up() { panel >/dev/null; }
wait_for 60 panel_up || skip "$desktop shows no panel"
wait_for 30 tray_ready || skip "$desktop has no notification area"
read -r px py pw ph < <(panel)
echo "$desktop: panel ${pw}x${ph} at $px,$py; work area $(work_area || echo none)"

take_screenshot() { import -window root "$1" 2>/dev/null; }
# The panel's side of the screen that menus open on.
if [ "$py" -gt 0 ]; then menu_y=$((py - 400)); else menu_y=$((py + ph)); fi

mkdir -p "$work/program" "$shots"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "語彙", "url": "https://example.org/goi"}]}' >"$work/program/words.json"
for mode in overlay taskbar; do
  mkdir -p "$work/$mode/Lumivale"
  echo "{\"intervalSeconds\": 120, \"openAtLogin\": false, \"displayMode\": \"$mode\"}" \
    >"$work/$mode/Lumivale/settings.json"
  APPDATA="$work/$mode" "$work/program/lumivale" >"$work/$mode.log" 2>&1 &
  pid=$!
  shown() { word=$(managed_window_of "$pid") && [ -n "$word" ] && word_where >/dev/null; }
  wait_for 30 shown || { fail "$mode: the word window did not show"; stop_process "$pid"; continue; }
  # The icon: its picture's dark square in the panel.
  icon_there() {
    take_screenshot "$work/now.png" &&
      read -r bx by bw bh < <("$here/pixels.py" find "$work/now.png" "$icon_colour" "$px" "$py" "$pw" "$ph")
  }
  wait_for 30 icon_there || fail "$mode: no tray icon in the panel"
  ix=$((bx + bw / 2)) iy=$((by + bh / 2))
  word_in_view "$mode, at start"
  where=$(word_where)
  on=beside
  [ "$Y" -ge "$py" ] && [ "$((Y + HEIGHT))" -le "$((py + ph))" ] && on=on
  echo "$mode: word window $where, $on the panel; tray icon at $ix,$iy"
  take_screenshot "$shots/$desktop-$mode.png"

  # A menu: something at least 60 pixels tall (no tooltip) drawn on the
  # panel's side of the icon.
  take_screenshot "$work/no-menu.png"
  menu_open() {
    local b
    take_screenshot "$work/now.png"
    b=$("$here/pixels.py" diff "$work/no-menu.png" "$work/now.png" $((ix - 400)) "$menu_y" 800 400) || return 1
    [ "${b##* }" -ge 60 ]
  }
  xdotool mousemove "$ix" "$iy" click 3
  if wait_for 10 menu_open; then
    xdotool key Escape
    wait_for 10 eval '! menu_open' || fail "$mode: Escape left the menu open"
  else
    fail "$mode: a right click on the tray icon opened no menu"
    xdotool key Escape
  fi
  word_in_view "$mode, after a right click on the icon and Escape, the pointer on the panel"

  # An empty spot: a quarter of the way along the panel; on the shelf,
  # which holds its pager there, the gap left of the tray.
  spot=$((px + pw / 4))
  [ "$desktop" != enlightenment ] || spot=$((bx - 20))
  xdotool mousemove --sync "$spot" $((py + ph / 2)) click 1
  word_in_view "$mode, after a click on an empty spot of the panel"
  xdotool key Escape

  xterm -maximized -name lumivale-terminal &
  xterm_pid=$!
  focused() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p') && [ -n "$active" ] || return 1
    xdotool search --classname lumivale-terminal 2>/dev/null | grep -qx "$((active))"
  }
  # Focused by a click where a window manager gives new windows no focus.
  terminal_shown() { xdotool search --onlyvisible --classname lumivale-terminal >/dev/null 2>&1; }
  wait_for 20 terminal_shown && ! focused && xdotool mousemove --sync $((sw / 2)) $((sh / 2)) click 1
  wait_for 20 focused || fail "$mode: the terminal did not take the focus"
  word_in_view "$mode, over a maximised focused terminal"
  [ "$(word_where)" = "$where" ] || fail "$mode: the word window moved from $where to $(word_where)"
  stop_process "$xterm_pid"
  xterm_pid=
  stop_process "$pid"
  pid=
  # A panel may show an ended program's icon a while longer: the next
  # program's must not be taken for it (a click there opens nothing).
  wait_for 20 eval '! icon_there' || true
done
word_checks_done "$desktop"
