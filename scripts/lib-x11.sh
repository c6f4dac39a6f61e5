# Helpers for X displays: the tray icons docked in a panel, a two-monitor
# Xorg server and its primary monitor. Sourced by lib.sh, which gives at_exit,
# stop_process and wait_for.

# The X clients that the tests look and act with, bounded in time. A client
# waits without end on a server that another client holds grabbed (a window
# manager or a panel that stops midway) and that then reads nothing from it;
# so each call ends after x_client_seconds with a message on the test's own
# error output (the callers hide the client's), and the test ends there as
# failed: a look whose answer never came is no state that a wait or a check
# may go on from.
x_client_seconds=20
exec {lib_x_stderr}>&2
lib_x_shell=$$
x_client() {
  local status=0
  timeout -k 2 "$x_client_seconds" "$@" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL: no answer from the X server on ${DISPLAY:-} within $x_client_seconds s to: $*" >&"$lib_x_stderr"
    kill -TERM "$lib_x_shell"
  fi
  return "$status"
}
xdotool() { x_client xdotool "$@"; }
xwininfo() { x_client xwininfo "$@"; }
xprop() { x_client xprop "$@"; }
xrandr() { x_client xrandr "$@"; }

# need_trayer: ends a test that needs trayer, the X notification area, as
# skipped (status 77) where the release has none (Debian's testing suite).
need_trayer() {
  [ -x "$(command -v trayer)" ] || { echo "skipped: no trayer (an X notification area) on this system"; exit 77; }
}

# tray_icons [PANEL]: the program's windows (instance "lumivale", class
# "Lumivale") docked in trayer's panel, or in the panel whose instance and
# class xwininfo shows as PANEL, e.g. '("tint2" "Tint2")'; one "WxH X Y"
# (absolute position) a line.
tray_icons() {
  xwininfo -root -tree 2>/dev/null | awk -v class='("lumivale" "Lumivale")' -v panel_class="${1:-(\"panel\" \"trayer\")}" '
    index($0, panel_class) { match($0, /^ */); panel = RLENGTH; inside = 1; next }
    inside { match($0, /^ */); if (RLENGTH <= panel && $0 !~ /child/) inside = 0 }
    inside && index($0, class) {
      n = split($0, f, " "); split(f[n], abs, "+"); split(f[n-1], size, "+")
      print size[1], abs[2], abs[3] }'
}

# tray_icon_shown: succeeds once such a window is docked.
tray_icon_shown() { [ -n "$(tray_icons)" ]; }

# managed_window_of PID: the window manager's client window of process PID
# (from _NET_CLIENT_LIST and _NET_WM_PID); nothing while there is none.
managed_window_of() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,//g'); do
    xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && { echo "$w"; return; }
  done
}

# visible_tops: every mapped top-level window, one a line, sorted.
visible_tops() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | sort || true; }

# menu_opened_since BEFORE: succeeds when a window at least 100 pixels tall,
# a menu, has been mapped since BEFORE (what visible_tops listed then); its
# geometry is left in X, Y, WIDTH and HEIGHT.
menu_opened_since() {
  local m
  for m in $(comm -13 <(echo "$1") <(visible_tops)); do
    eval "$(xdotool getwindowgeometry --shell "$m" 2>/dev/null)" || continue
    [ "$HEIGHT" -ge 100 ] && return 0
  done
  return 1
}

# start_two_monitor_xorg DIR: a private Xorg server with the dummy driver
# (its configuration and log in DIR) whose two RandR outputs stand side by
# side, DUMMY0 (1920x1080, primary) at the origin and DUMMY1 (1920x1080) right
# of it; exports DISPLAY. The server stops when the shell ends. Modes of
# 3840x2160 are there for DUMMY0 as "3840x2160d", and 1920x1080 for both as
# "1920x1080d".
start_two_monitor_xorg() {
  local dir="$1"
  cat >"$dir/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 5760 2160
  EndSubSection
EndSection
CONF
  # Xorg picks a free display number itself, as Xvfb does in with-x-display.
  Xorg -config "$dir/xorg.conf" -noreset +extension RANDR -nolisten tcp -logfile "$dir/xorg.log" \
    -displayfd 3 3>"$dir/display" >/dev/null 2>&1 &
  lib_xorg_pid=$!
  at_exit 'stop_process "$lib_xorg_pid"'
  lib_xorg_started() { [ -s "$dir/display" ] || ! kill -0 "$lib_xorg_pid" 2>/dev/null; }
  wait_for 20 lib_xorg_started || true
  [ -s "$dir/display" ] || { echo "Xorg did not start (log: $dir/xorg.log)" >&2; tail -20 "$dir/xorg.log" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$dir/display")"
  wait_for 10 xrandr -q >/dev/null 2>&1 || true
  xrandr --newmode 1920x1080d 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync
  xrandr --newmode 3840x2160d 200.00 3840 3848 3880 3920 2160 2163 2168 2200 -hsync +vsync
  xrandr --addmode DUMMY0 1920x1080d
  xrandr --addmode DUMMY0 3840x2160d
  xrandr --addmode DUMMY1 1920x1080d
  xrandr --output DUMMY0 --mode 1920x1080d --pos 0x0 --primary --output DUMMY1 --mode 1920x1080d --pos 1920x0
}

# primary_monitor: the primary monitor's "LEFT TOP RIGHT BOTTOM" (right and
# bottom exclusive), as RandR reports it.
primary_monitor() {
  xrandr --listmonitors | awk '$2 ~ /\*/ {
    split($3, g, /[x+\/]/); print g[5], g[6], g[5] + g[1], g[6] + g[3] }'
}

# start_session_bus DIR: a session bus of its own, its address written in
# DIR and exported; it stops when the shell ends. Start it once the home is
# set: the services it starts on demand live there too.
start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$1/bus" >/dev/null 2>&1 &
  lib_bus_pid=$!
  at_exit 'stop_process "$lib_bus_pid"'
  wait_for 10 test -s "$1/bus" || { echo "FAIL: no session bus" >&2; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$1/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# start_openbox DIR: openbox, once it has finished starting (from then on it
# manages every new window); it stops when the shell ends.
start_openbox() {
  openbox --startup "touch $(printf %q "$1/wm-started")" >/dev/null 2>&1 &
  lib_wm_pid=$!
  at_exit 'stop_process "$lib_wm_pid"'
  wait_for 20 test -e "$1/wm-started" || { echo "FAIL: openbox did not come up" >&2; return 1; }
}

# sni_watcher_up: a StatusNotifierWatcher holds its name on the session bus.
sni_watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q 'boolean true'
}

# sni_registered: an item has registered with that watcher.
sni_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | grep -q string
}
