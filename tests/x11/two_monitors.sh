#!/usr/bin/env bash
# The real program on a real two-monitor X server (Xorg's dummy driver, two
# RandR outputs side by side) under openbox, with trayer reserving a strip:
# the word window stands where the placement puts it on the primary monitor,
# with the primary on the left and on the right, the panel at the bottom and
# at the left, a panel only on the other monitor, in both modes, and by the
# work areas a window manager publishes per monitor. It follows a panel
# started, moved or stopped, a switch of the primary monitor and newly
# published areas at once, comes back above a dock raised over it, and
# stands at the panel's edge in device pixels at scale factor 2.
# Usage: two_monitors.sh PROGRAM [SCREENSHOT.png]
#   With SCREENSHOT, only saves the desktop with the word window above its
#   panel on the primary monitor (the right one).
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
need_trayer
program="$1"
shot="${2:-}"
scratch_dir work
panel_pid=
wm_pid=
at_exit 'stop_process "$wm_pid"'
at_exit 'stop_process "$panel_pid"'
fail() { echo "FAIL: $*"; exit 1; }
# No session bus, and none started on demand (see scripts/with-x-display).
export DBUS_SESSION_BUS_ADDRESS=disabled:

start_two_monitor_xorg "$work"
# Its log and session in the scratch folder, not in the home.
XDG_CACHE_HOME="$work/cache" openbox >/dev/null 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 20 wm_up || fail "openbox did not come up"

mkdir -p "$work/program" "$work/home"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "二画面", "url": "https://example.org/nigamen"}]}' >"$work/program/words.json"

PANEL=32
panel_edge=none
panel_ids() { xdotool search --classname panel 2>/dev/null || true; }
# start_panel EDGE [MONITOR] [HEIGHT]: a dock reserving its strip along EDGE of
# MONITOR (trayer's numbering, "primary" by default).
start_panel() {
  stop_panel
  local before
  before=$(panel_ids)
  trayer --edge "$1" --align left --widthtype percent --width 100 --heighttype pixel --height "${3:-$PANEL}" \
    --SetDockType true --SetPartialStrut true --transparent false --tint 0x505050 --monitor "${2:-primary}" \
    >/dev/null 2>&1 &
  panel_pid=$!
  panel_edge=$1
  [ "${2:-primary}" = primary ] || panel_edge=none
  reserved() { [ "$(panel_ids)" != "$before" ] && xprop -id "$(panel_ids | tail -1)" _NET_WM_STRUT_PARTIAL | grep -q =; }
  wait_for 20 reserved || fail "trayer did not reserve its strip"
  if [ "$1" = left ] && [ "${2:-primary}" = primary ]; then
    # trayer counts a left strut from its monitor's edge; the standard, and
    # the window manager, from the X screen's: declare what it occupies.
    local l t r b
    read -r l t r b < <(primary_monitor)
    xprop -id "$(panel_ids | tail -1)" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
      "$((l + ${3:-$PANEL})), 0, 0, 0, $t, $((b - 1)), 0, 0, 0, 0, 0, 0"
    xprop -id "$(panel_ids | tail -1)" -remove _NET_WM_STRUT
  fi
}
# Gone once a search finds no such window (status 1, not a failed look).
panel_gone() { local status=0; xdotool search --classname panel >/dev/null 2>&1 || status=$?; [ "$status" -eq 1 ]; }
stop_panel() {
  [ -n "$panel_pid" ] || return 0
  stop_process "$panel_pid"
  panel_pid=
  panel_edge=none
  wait_for 10 panel_gone || fail "trayer did not go"
}

# start_program MODE [VAR=VALUE...]: a program in MODE, in a user folder of
# its own, so one in each mode may run at once; a new word only every two
# minutes, so whatever moves the window in between is no tick.
declare -A pids
start_program() {
  local mode="$1"
  shift
  stop_process "${pids[$mode]:-}"
  mkdir -p "$work/$mode/Lumivale"
  echo "{\"intervalSeconds\": 120, \"openAtLogin\": false, \"displayMode\": \"$mode\"}" \
    >"$work/$mode/Lumivale/settings.json"
  env -u QT_QPA_PLATFORM APPDATA="$work/$mode" HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$@" \
    "$work/program/lumivale" >/dev/null 2>&1 &
  pids[$mode]=$!
}
at_exit 'for p in "${pids[@]}"; do stop_process "$p"; done'
# word_window MODE: the word window of that program, the one managed window
# of its process (its tray icon is embedded in the panel instead).
word_window() { managed_window_of "${pids[$1]}"; }

half() { local n=$1; if [ "$n" -ge 0 ]; then echo $((n / 2)); else echo $((-((-n + 1) / 2))); fi; }
max() { echo $(($1 > $2 ? $1 : $2)); }
min() { echo $(($1 < $2 ? $1 : $2)); }
# expected_place W H: where the placement puts a W x H window on the primary
# monitor for the panel on $panel_edge ($PANEL thick) in $mode_now, written
# out per edge in device pixels.
expected_place() {
  local w=$1 h=$2 l t r b x y tl tt tr tb
  read -r l t r b < <(primary_monitor)
  case "$panel_edge" in
    bottom) tl=$l tt=$((b - PANEL)) tr=$r tb=$b ;;
    top) tl=$l tt=$t tr=$r tb=$((t + PANEL)) ;;
    left) tl=$l tt=$t tr=$((l + PANEL)) tb=$b ;;
    none) tl=$l tt=$b tr=$r tb=$b ;;
  esac
  local mode=$mode_now
  # With no panel there is no notification area either, and then a strip
  # at the top puts even the taskbar mode below it.
  [ "$mode" = taskbar ] && [ "$panel_edge" = top ] && [ -z "$panel_pid" ] && mode=overlay
  if [ "$mode" = taskbar ]; then
    x=$((tl + $(max 0 "$(half $((tr - tl - w)))"))); y=$((tt + $(max 0 "$(half $((tb - tt - h)))")))
  elif [ "$panel_edge" = left ]; then
    x=$tr y=$((t + $(half $((b - t - h)))))
  elif [ "$panel_edge" = top ]; then
    x=$((l + $(half $((r - l - w))))) y=$tb
  else
    x=$((l + $(half $((r - l - w))))) y=$((tt - h))
  fi
  x=$(max "$l" "$(min "$x" $((r - w)))"); y=$(max "$t" "$(min "$y" $((b - h)))")
  echo "$x $y"
}
placed() {  # placed MODE
  mode_now=$1
  local id
  id=$(word_window "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 1
  read -r ex ey < <(expected_place "$WIDTH" "$HEIGHT")
  # At a scale factor a centred place may round to the next device pixel;
  # an edge never does.
  local sx=${SLACK:-0} sy=0
  [ "$mode_now" = taskbar ] && sy=$sx
  [ "$((X - ex))" -le "$sx" ] && [ "$((ex - X))" -le "$sx" ] && [ "$((Y - ey))" -le "$sy" ] && [ "$((ey - Y))" -le "$sy" ]
}
# check NAME SECONDS [MODE...]: the word window of each running program
# (of each MODE) reaches its place within SECONDS.
check() {
  local name=$1 seconds=$2 mode modes
  shift 2
  modes=("$@")
  [ ${#modes[@]} -gt 0 ] || modes=(overlay taskbar)
  for mode in "${modes[@]}"; do
    X=? Y=? WIDTH=? HEIGHT=? ex=? ey=?
    wait_for "$seconds" placed "$mode" || fail "$name, $mode: word window ${WIDTH}x${HEIGHT} at $X,$Y, wanted $ex,$ey"
    echo "ok: $name, $mode: ${WIDTH}x${HEIGHT} at $X,$Y"
  done
}
primary() { xrandr --output "$1" --primary; }

if [ -n "$shot" ]; then
  primary DUMMY1
  start_panel bottom
  start_program overlay
  check "screenshot layout" 20 overlay
  sleep 0.5  # painted
  import -window root "$shot"
  # Both monitors are black: mark where one ends and name them.
  read -r l t r b < <(primary_monitor)
  convert "$shot" -fill '#4060a0' -draw "rectangle $((l - 2)),0 $((l + 1)),$((b - 1))" \
    -font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -pointsize 28 -fill '#c0c0c0' \
    -annotate +40+60 'DUMMY0' -annotate +$((l + 40))+60 'DUMMY1 (primary)' "$shot"
  echo "saved $shot"
  exit 0
fi

# One program in each mode, started once: every arrangement after the first
# is followed at once (within 3 s), with no new word in between. The primary
# on the left and on the right, the panel at the bottom and at the left, a
# panel only on the other monitor; started, moved, stopped; the primary
# switched with xrandr.
primary DUMMY0
start_program overlay
start_program taskbar
check "primary left, no panel" 20
for side in DUMMY0 DUMMY1; do
  [ "$side" = DUMMY0 ] || { primary "$side"; check "primary switched to $side, no panel" 3; }
  start_panel bottom
  check "primary $side, panel started at the bottom" 3
  start_panel left
  check "primary $side, panel moved to the left" 3
  # trayer counts the monitors in RandR's order, whichever is primary.
  start_panel bottom "$([ "$side" = DUMMY0 ] && echo 1 || echo 0)"
  check "primary $side, panel only on the other monitor" 3
  stop_panel
  check "primary $side, panel stopped" 3
done
primary DUMMY0
check "primary switched back to DUMMY0" 3

# A window manager that publishes a work area per monitor (as GNOME's does):
# taken over the struts, and followed at once, though Qt watches no such
# property. Here a 40-pixel strip at the top of the primary monitor.
xprop -root -f _GTK_WORKAREAS_D0 32c -set _GTK_WORKAREAS_D0 "0, 40, 1920, 1040, 1920, 0, 1920, 1080"
panel_edge=top PANEL=40 check "published per-monitor work areas" 3
xprop -root -remove _GTK_WORKAREAS_D0
check "published work areas gone" 3

# A dock raised over the word window goes below it again at once, with no
# new placement. The program in "taskbar" mode alone, started afresh: the
# two word windows overlap, and each raises itself over the other in turn,
# a contest that each one slows down to a raise a pause.
stop_process "${pids[overlay]}"
unset 'pids[overlay]'
start_panel bottom
start_program taskbar
check "on the panel" 20 taskbar
stacked_above() {  # stacked_above A B: client A above client B
  local list ia= ib= i=0 w
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $list; do
    [ "$((w))" -eq "$(($1))" ] && ia=$i
    [ "$((w))" -eq "$(($2))" ] && ib=$i
    i=$((i + 1))
  done
  [ -n "$ia" ] && [ -n "$ib" ] && [ "$ia" -gt "$ib" ]
}
panel=$(panel_ids | tail -1)
word=$(word_window taskbar)
where=$(xdotool getwindowgeometry "$word")
xdotool windowraise "$panel"
wait_for 3 stacked_above "$word" "$panel" || fail "the raised panel stayed above the word window"
[ "$(xdotool getwindowgeometry "$word")" = "$where" ] || fail "the word window moved when it went back on top"
echo "ok: the word window is above the raised panel again, where it was"

# Scale factor 2 on a 3840x2160 primary: in device pixels the window stands
# at the panel's edge as at scale 1, with QT_SCALE_FACTOR and with Xft.dpi.
stop_panel
xrandr --output DUMMY0 --mode 3840x2160d --pos 0x0 --primary --output DUMMY1 --mode 1920x1080d --pos 3840x0
PANEL=64
start_panel bottom primary 64
start_program overlay QT_SCALE_FACTOR=2
start_program taskbar QT_SCALE_FACTOR=2
SLACK=1 check "QT_SCALE_FACTOR=2" 20
echo "Xft.dpi: 192" | xrdb -merge
start_program overlay
start_program taskbar
SLACK=1 check "Xft.dpi 192" 20
