#!/usr/bin/env bash
# The real program on a real desktop panel as Debian packages it, with the
# panel's packaged default configuration, under openbox, on a session bus of
# its own. In "taskbar" and then "overlay" mode: the word window stands on
# (or beside) the panel; a right click on the tray icon opens the menu; after
# Escape, and after a click on an empty spot of the panel, both of which
# raise the panel, the word window is in view again within a second, where
# it was, and within 3 s of six clicks there 200 ms apart, staying in view.
# With FIGHT=1, a stand-in for another always-on-top window that raises
# itself whenever it is covered is put over the word window: the word window
# raises itself a few times, then once a pause that grows, and the program's
# CPU time over the thirty seconds is printed.
# Usage (on a display without a notification area):
#   real_panel.sh PANEL PROGRAM PROBE [SCREENSHOT.png]
#   PANEL is tint2 (bottom, X notification area) or xfce4-panel (top, its
#   notification area hosts D-Bus items too). PROBE is the x_probe helper.
#   With SCREENSHOT, only saves the screen right after a right click on the
#   tray icon in "taskbar" mode, the menu open.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
panel="$1"
program="$2"
probe="$3"
shot="${4:-}"
scratch_dir work
failures=()
fail() { echo "FAIL: $*"; failures+=("$*"); }
die() { echo "FAIL: $*"; exit 1; }

# A home of its own. xfce4-panel's first start asks whether to take the
# packaged default: take it, as that question's first answer does.
private_home "$work"
if [ "$panel" = xfce4-panel ]; then
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cp /etc/xdg/xfce4/panel/default.xml "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
fi

# A session bus of its own (the panel's settings store lives there), and
# openbox.
start_session_bus "$work" || exit 1
start_openbox "$work" || exit 1
panel_pid=
pid=
at_exit 'stop_process "$panel_pid"'
at_exit 'stop_process "$pid"'

"$panel" >"$work/panel.log" 2>&1 &
panel_pid=$!
# panel_rect: "X Y W H" of the panel's main window, the widest one it maps.
panel_rect() {
  local w best= area=0
  for w in $(xdotool search --onlyvisible --classname "$panel" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$((WIDTH * HEIGHT))" -gt "$area" ] && { area=$((WIDTH * HEIGHT)); best="$X $Y $WIDTH $HEIGHT"; }
  done
  [ -n "$best" ] && [ "${best##* }" -lt 100 ] && echo "$best"
}
panel_up() { [ -n "$(panel_rect)" ]; }
wait_for 30 panel_up || { tail -20 "$work/panel.log"; die "$panel did not come up"; }
read -r px py pw ph < <(panel_rect)
read -r sw sh < <(xdotool getdisplaygeometry)
edge=bottom
[ "$py" -eq 0 ] && edge=top
echo "$panel $(dpkg-query -W -f='${Version}' "$panel"): panel ${pw}x${ph} at $px,$py ($edge)"
tray=xembed
if [ "$panel" = xfce4-panel ]; then
  # Its notification area takes D-Bus items: the program uses it once the
  # watcher is there.
  tray=dbus
  wait_for 30 sni_watcher_up || die "$panel's notification area did not take the D-Bus watcher's name"
fi

mkdir -p "$work/program"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "語彙の森", "url": "https://example.org/goi"}]}' >"$work/program/words.json"

# start_program MODE: the program in MODE, in a user folder of its own; a
# new word only every two minutes, so whatever raises the window in between
# is no placement.
start_program() {
  stop_process "$pid"
  mkdir -p "$work/$1/Lumivale"
  echo "{\"intervalSeconds\": 120, \"openAtLogin\": false, \"displayMode\": \"$1\"}" \
    >"$work/$1/Lumivale/settings.json"
  APPDATA="$work/$1" "$work/program/lumivale" >"$work/$1.log" 2>&1 &
  pid=$!
}
# word_window: the program's managed window.
word_window() { managed_window_of "$pid"; }
geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/^ *\(Position\|Geometry\): \([^ ]*\).*/\2/p' | tr '\n' ' '; }

# tray_icon: "X Y" of the centre of the program's tray icon. An X icon is a
# window of the program's inside the panel; a D-Bus item is drawn by the
# panel itself, here in its notification area's own window (the plugin
# runs in a process of its own), which holds no other item.
tray_icon() {
  if [ "$tray" = xembed ]; then
    local size x y
    read -r size x y < <(tray_icons '("tint2" "Tint2")' | head -1) || return 1
    echo "$((x + ${size%x*} / 2)) $((y + ${size#*x} / 2))"
  else
    local w p
    for w in $(xdotool search --onlyvisible --classname wrapper-2.0 2>/dev/null); do
      p=$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
      [ -n "$p" ] && tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q libsystray || continue
      sni_registered || return 1
      eval "$(xdotool getwindowgeometry --shell "$w")"
      echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
      return 0
    done
    return 1
  fi
}
icon_there() { [ -n "$(tray_icon)" ]; }

# menu_from_icon NAME [BUTTON]: a click (right by default) on the tray icon
# opens the menu (a new window at least 100 pixels high), at the icon: no
# more than 48 pixels from it.
menu_from_icon() {
  local ix iy m button=${2:-3} side
  side=$([ "$button" = 1 ] && echo left || echo right)
  menu_before=$(visible_tops)
  read -r ix iy < <(tray_icon)
  # Without --sync, which waits for ever when the pointer is there already.
  xdotool mousemove "$ix" "$iy" click "$button"
  if wait_for 10 menu_open; then
    echo "ok: $1: the $side click on the tray icon at $ix,$iy opened the menu (${WIDTH}x${HEIGHT} at $X,$Y)"
    local dx=0 dy=0
    [ "$ix" -ge "$X" ] || dx=$((X - ix))
    [ "$ix" -lt $((X + WIDTH)) ] || dx=$((ix - X - WIDTH))
    [ "$iy" -ge "$Y" ] || dy=$((Y - iy))
    [ "$iy" -lt $((Y + HEIGHT)) ] || dy=$((iy - Y - HEIGHT))
    [ "$dx" -le 48 ] && [ "$dy" -le 48 ] || fail "$1: the menu is not at the icon"
  else
    fail "$1: the $side click on the tray icon at $ix,$iy opened no menu"
  fi
}
# A menu opened since the list taken before the click.
menu_open() { menu_opened_since "$menu_before"; }
menu_closed() { ! menu_open; }
# back_in_view NAME WHERE: the word window is in view within a second, at
# WHERE, and has not taken the focus.
back_in_view() {
  local ms
  if ms=$("$probe" shown "$word" 1000); then
    echo "ok: $1: the word window is in view after $ms ms"
  else
    fail "$1: the word window is not back in view within a second"
  fi
  [ "$(geometry "$word")" = "$2" ] || fail "$1: the word window moved from $2 to $(geometry "$word")"
  local active
  active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p')
  [ -z "$active" ] || [ "$((active))" -ne "$((word))" ] || fail "$1: the word window took the focus"
}

check_mode() {
  local mode=$1 where wx wy ww wh
  start_program "$mode"
  word_shown() { word=$(word_window) && [ -n "$word" ] && "$probe" shown "$word" 0 >/dev/null 2>&1; }
  wait_for 30 word_shown || die "$mode: the word window did not show"
  wait_for 30 icon_there || die "$mode: no tray icon in $panel"
  # On the panel in "taskbar" mode, beside it in "overlay" mode.
  placed() {
    where=$(geometry "$word")
    read -r wx wy ww wh < <(echo "$where" | tr ',x' '  ')
    local on=no
    [ "$wy" -ge "$py" ] && [ "$((wy + wh))" -le "$((py + ph))" ] && on=yes
    [ "$on" = "$([ "$mode" = taskbar ] && echo yes || echo no)" ]
  }
  wait_for 10 placed || fail "$mode: the word window ${ww}x${wh} at $wx,$wy is $([ "$mode" = taskbar ] && echo "not ")on the panel"
  echo "$mode: word window ${ww}x${wh} at $wx,$wy; tray icon at $(tray_icon) ($tray)"
  "$probe" shown "$word" 1000 >/dev/null || fail "$mode: the word window is not in view at start"

  if [ -n "$shot" ]; then
    menu_from_icon "$mode"
    back_in_view "$mode, menu open" "$where"
    mkdir -p "$(dirname "$shot")"
    import -window root "$shot"
    echo "saved $shot"
    return
  fi

  menu_from_icon "$mode"
  xdotool key Escape
  wait_for 5 menu_closed || fail "$mode: Escape left the menu open"
  back_in_view "$mode, tray icon right-clicked, menu closed with Escape" "$where"

  if [ "$tray" = dbus ]; then
    # The panel draws the item's menu for a left click too; a click on the
    # desktop closes it.
    menu_from_icon "$mode" 1
    xdotool mousemove --sync $((px + pw / 4)) $((py + ph + 200)) click 1
    wait_for 5 menu_closed || fail "$mode: a click on the desktop left the menu open"
    echo "ok: $mode: a click on the desktop closed it"
  fi

  # An empty spot of the panel: a quarter of the way along it, off the word
  # window (centred) and off the notification area (at the right).
  xdotool mousemove --sync $((px + pw / 4)) $((py + ph / 2)) click 1
  back_in_view "$mode, empty spot of the panel clicked" "$where"

  # Six quick clicks there, 200 ms apart, spend the raise budget: it comes
  # back, and the word window with it, within 3 s of the last click, and it
  # stays in view.
  local ms
  xdotool click --repeat 6 --delay 200 1
  if ms=$("$probe" shown "$word" 3000); then
    echo "ok: $mode: after six clicks 200 ms apart on the panel the word window is in view after $ms ms"
    "$probe" stays "$word" 2000 || fail "$mode: the word window is covered again after the six clicks"
  else
    fail "$mode: the word window is not back in view within 3 s of six clicks 200 ms apart on the panel"
  fi

  if [ "$mode" = taskbar ] && [ "${FIGHT:-0}" = 1 ]; then
    # A burst of raises, then one a pause that grows: over 30 s, the five of
    # the burst and the few that the budget gives back (at 2, 6 and 14 s).
    local before_cpu after_cpu raised tick
    tick=$(getconf CLK_TCK)
    before_cpu=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    raised=$("$probe" fight "$word" 30 2>"$work/fight.log")
    after_cpu=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    echo "fight: the word window was raised over the self-raising window $raised times in 30 s" \
      "($(sed 's/raised at //; s/ s$//' "$work/fight.log" | tr '\n' ' ')s);" \
      "the program's CPU time over those 30 s: $(((after_cpu - before_cpu) * 1000 / tick)) ms"
    local late
    late=$(awk '$3 + 0 >= 1 { n++ } END { print n + 0 }' "$work/fight.log")
    [ "$late" -ge 1 ] || fail "fight: the raise budget never came back (no raise after the first second)"
    [ "$raised" -le 10 ] || fail "fight: the word window was raised $raised times in 30 s (at most 10)"
  fi
}

if [ -n "$shot" ]; then
  check_mode taskbar
else
  check_mode taskbar
  check_mode overlay
fi
[ ${#failures[@]} -eq 0 ] || { echo "${#failures[@]} failure(s)"; exit 1; }
echo "ok: $panel"
