#!/usr/bin/env bash
# sway (headless, pixman) with waybar at the top in its packaged layout, and
# the program in both modes: its word window is a layer surface at the bar's
# edge (below it in overlay, on it in taskbar), never in the middle, never
# focused; after a word change only the new word shows.
# Usage (as an unprivileged user, on a private session bus; see sway.sh):
#   VIRTUAL_POINTER=PROGRAM
#   sway_session.sh PROGRAM_FOLDER SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
program_dir="$1"
shots="$2"
scratch_dir work
fail() {
  echo "FAIL: $*"
  for log in sway waybar; do
    [ ! -s "$work/$log.log" ] || { echo "--- $log said:"; tail -n 15 "$work/$log.log"; }
  done
  exit 1
}
begun=$SECONDS

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
sway_pid= waybar_pid= pointer_pid= pid=
at_exit 'stop_process "$sway_pid"'
at_exit 'stop_process "$pointer_pid"'
at_exit 'stop_process "$waybar_pid"'
at_exit 'stop_process "$pid"'

# One 1920 x 1080 output; Xwayland up from the start, as a user's session
# has it, so the program could take it.
cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution 1920x1080 position 0 0
xwayland force
exec sh -c 'echo "\$DISPLAY" >"$work/x-display"'
CONF
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
sway_up() {
  kill -0 "$sway_pid" 2>/dev/null || fail "sway ended"
  compgen -G "$XDG_RUNTIME_DIR/wayland-*" >/dev/null && compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null &&
    [ -s "$work/x-display" ]
}
wait_for 30 sway_up || fail "sway did not start"
WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*" | grep -v lock | head -1)")
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
DISPLAY=$(cat "$work/x-display")
export WAYLAND_DISPLAY SWAYSOCK DISPLAY
echo "sway $(sway --version | awk '{print $3}') on $WAYLAND_DISPLAY, Xwayland on $DISPLAY"

# Headless, sway has no pointer: a virtual one, for the presses below.
"$VIRTUAL_POINTER" >"$work/pointer.log" 2>&1 &
pointer_pid=$!
pointer_up() { grep -qx ready "$work/pointer.log"; }
wait_for 10 pointer_up || fail "no virtual pointer: $(cat "$work/pointer.log")"

mkdir -p "$work/home" "$work/bin"
# The browser the program starts on a left press: a recorder.
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"

# The word window in a screenshot: the box of the pixels of its background.
shot() { grim "$1" 2>/dev/null; }
window_box() {  # window_box PNG: "X Y W H", nothing when it does not show
  local box
  box=$(convert "$1" -alpha off -fill black +opaque '#282830' -fill white -opaque '#282830' \
    -format '%@' info: 2>/dev/null) || return 0
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  # Nothing found: an empty box, or the whole picture.
  [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] && [ "${BASH_REMATCH[1]}" -lt 1920 ] || return 0
  echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
box_in() { shot "$work/now.png" && [ -n "$(window_box "$work/now.png")" ]; }
# Nothing of sway's tree may hold the focus but its own workspace.
focused_names() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("focused") and n.get("type") != "workspace":
        print(n.get("type"), n.get("name"), n.get("app_id"), (n.get("window_properties") or {}).get("class"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
lumivale_views() { swaymsg -t get_tree | grep -c '"Lumivale"' || true; }

start() {  # start MODE WORD...: the program in MODE with a list of the WORDs
  local mode=$1 w list=
  shift
  rm -rf "$work/appdata" && mkdir -p "$work/appdata/Lumivale"
  for w in "$@"; do list+="${list:+, }{\"word\": \"$w\", \"url\": \"https://example.org/$w\"}"; done
  echo "[$list]" >"$work/appdata/Lumivale/words-cache.json"
  echo "{\"displayMode\": \"$mode\"}" >"$work/appdata/Lumivale/settings.json"
  PATH="$work/bin:$PATH" APPDATA="$work/appdata" HOME="$work/home" QT_QPA_PLATFORM="${QT_PLATFORM:-}" \
    "$program_dir/lumivale" >"$work/program.log" 2>&1 &
  pid=$!
  # Until it shows, and on: the focus never leaves the workspace.
  local end=$((SECONDS + 20))
  until box_in; do
    [ -z "$(focused_names)" ] || fail "$mode: at start the focus went to $(focused_names)"
    kill -0 "$pid" 2>/dev/null || fail "$mode: the program ended: $(cat "$work/program.log")"
    [ "$SECONDS" -lt "$end" ] || fail "$mode: no word window on the screen"
  done
}
stop() { stop_process "$pid"; pid=; }

# The bar, as a user's session starts it: at about the same time as the program.
start_bar() {
  HOME="$work/home" waybar >"$work/waybar.log" 2>&1 &
  waybar_pid=$!
  bar_up() { grep -q "Bar configured" "$work/waybar.log"; }
  wait_for 30 bar_up || fail "waybar did not come up"
  bar_height=$(sed -n 's/.*Bar configured (width: [0-9]*, height: \([0-9]*\)).*/\1/p' "$work/waybar.log" | head -1)
  echo "waybar: 1920 x $bar_height at the top"
}

# No panel yet: the bottom edge. The bar that comes then takes the top, and
# the window follows it there.
start overlay 波
read -r x y w h < <(window_box "$work/now.png")
echo "overlay, before the bar: ${w}x${h} at $x,$y"
[ "$y" -eq $((1080 - h)) ] || fail "overlay: without a bar at y $y, not at the bottom edge"
# No notification area yet: a right press opens the tray menu at the pointer.
swaymsg -q seat - cursor set $((x + w / 2)) $((y + h / 2))
swaymsg -q seat - cursor press button3
swaymsg -q seat - cursor release button3
menu_open() { [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; }
wait_for 10 menu_open || fail "overlay: without a notification area a right press opened no menu"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --pid "$pid" | head -1)")"
echo "overlay, no notification area: a right press opened the menu, ${WIDTH}x${HEIGHT} at $X,$Y"
shot "$shots/sway-no-tray-menu.png"
start_bar
below_bar() { box_in && read -r x y w h < <(window_box "$work/now.png") && [ "$y" -eq "$bar_height" ]; }
wait_for 10 below_bar || fail "overlay: the window did not follow the bar (y $y)"
echo "overlay, once the bar is up: ${w}x${h} at $x,$y"
stop

for mode in overlay taskbar; do
  start "$mode" 木漏れ日 波
  read -r x y w h < <(window_box "$work/now.png")
  cp "$work/now.png" "$shots/sway-$mode.png"
  echo "$mode: word window ${w}x${h} at $x,$y"
  [ -z "$(xdotool search --name '^Lumivale$' 2>/dev/null)" ] || fail "$mode: the word window is an X window"
  [ "$(lumivale_views)" -eq 0 ] || fail "$mode: sway manages a Lumivale window"
  echo "$mode: a layer surface (no X window, no window of sway's)"
  [ "$x" -eq $(((1920 - w) / 2)) ] || fail "$mode: not centred along the bar (x $x)"
  if [ "$mode" = overlay ]; then
    [ "$y" -eq "$bar_height" ] || fail "$mode: at y $y, not just below the bar (y $bar_height)"
  else
    want=$(((bar_height - h) / 2)); [ "$want" -ge 0 ] || want=0
    [ "$y" -eq "$want" ] || fail "$mode: at y $y, not on the bar (y $want)"
  fi
  [ -z "$(focused_names)" ] || fail "$mode: focused: $(focused_names)"
  # A right press does nothing where there is a notification area (waybar's
  # tray); a left press opens the word's page; the focus stays where it was.
  : >"$work/opened"
  swaymsg -q seat - cursor set $((x + w / 2)) $((y + h / 2))
  swaymsg -q seat - cursor press button3
  swaymsg -q seat - cursor release button3
  swaymsg -q seat - cursor press button1
  swaymsg -q seat - cursor release button1
  page_opened() { [ -s "$work/opened" ]; }
  wait_for 10 page_opened || fail "$mode: a left press opened no page"
  [ "$(wc -l <"$work/opened")" -eq 1 ] || fail "$mode: the presses opened $(cat "$work/opened")"
  echo "$mode: a left press opened $(cat "$work/opened")"
  [ -z "$(focused_names)" ] || fail "$mode: focused after a press: $(focused_names)"

  # A word change: the other word, and nothing of the first one left.
  item_up() { python3 "$here/tray_menu.py" word >/dev/null 2>&1; }
  wait_for 20 item_up || fail "$mode: the program's item is not on waybar's watcher"
  first=$(python3 "$here/tray_menu.py" word)
  python3 "$here/tray_menu.py" click 次の語 || fail "$mode: no entry 次の語 in the menu"
  changed() { [ "$(python3 "$here/tray_menu.py" word)" != "$first" ]; }
  wait_for 20 changed || fail "$mode: the word did not change"
  second=$(python3 "$here/tray_menu.py" word)
  moved() { box_in && [ "$(window_box "$work/now.png")" != "$x $y $w $h" ]; }
  wait_for 10 moved || fail "$mode: the window did not follow $first -> $second"
  cp "$work/now.png" "$work/after.png"
  read -r x2 y2 w2 h2 < <(window_box "$work/after.png")
  echo "$mode: $first -> $second: ${w2}x${h2} at $x2,$y2"
  [ -z "$(focused_names)" ] || fail "$mode: focused after the change: $(focused_names)"
  stop

  # The same word shown from a fresh start: the same pixels.
  start "$mode" "$second"
  read -r rx ry rw rh < <(window_box "$work/now.png")
  [ "$rx $ry $rw $rh" = "$x2 $y2 $w2 $h2" ] || fail "$mode: $second alone stands at $rx,$ry ${rw}x${rh}"
  # The bar's own modules (clock, load, memory, the tray) change by
  # themselves: the bar is compared only where either word window stood;
  # all below it, whole.
  ux=$((x < x2 ? x : x2)) uy=$((y < y2 ? y : y2))
  uw=$(((x + w > x2 + w2 ? x + w : x2 + w2) - ux)) uh=$(((y + h > y2 + h2 ? y + h : y2 + h2) - uy))
  for region in "${uw}x${uh}+${ux}+${uy}" "1920x$((1080 - bar_height))+0+${bar_height}"; do
    convert "$work/after.png" -crop "$region" +repage "$work/after-part.png"
    convert "$work/now.png" -crop "$region" +repage "$work/now-part.png"
    diff=$(compare -metric AE "$work/after-part.png" "$work/now-part.png" null: 2>&1 || true)
    [ "$diff" = 0 ] || fail "$mode: after the change the screen ($region) differs from $second alone in $diff pixels"
  done
  echo "$mode: after the change the screen is that of $second alone"
  stop
done
# A work area on the Xwayland root, as labwc publishes one through the same
# wlroots window manager: still a layer surface, never an X window that the
# window manager would focus and float.
wm_check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*# //p')
echo "Xwayland's window manager: $(xprop -id "$wm_check" _NET_WM_NAME | sed 's/.*= //')"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, $bar_height, 1920, $((1080 - bar_height))"
start taskbar 波
[ -z "$(xdotool search --name '^Lumivale$' 2>/dev/null)" ] || fail "with a work area: the word window is an X window"
[ "$(lumivale_views)" -eq 0 ] || fail "with a work area: sway manages a Lumivale window"
[ -z "$(focused_names)" ] || fail "with a work area: focused: $(focused_names)"
echo "taskbar, with a work area on the Xwayland root: a layer surface, $(window_box "$work/now.png")"
stop
xprop -root -remove _NET_WORKAREA

# Qt on Wayland itself, as many sway users set it: the same layer surface.
QT_PLATFORM=wayland start overlay 波
read -r x y w h < <(window_box "$work/now.png")
echo "overlay, Qt on Wayland: ${w}x${h} at $x,$y"
[ "$y" -eq "$bar_height" ] && [ "$x" -eq $(((1920 - w) / 2)) ] || fail "Qt on Wayland: not below the bar"
[ "$(lumivale_views)" -eq 0 ] || fail "Qt on Wayland: sway manages a Lumivale window"
stop

echo "ok: in both modes a layer surface at waybar's edge, never focused, only the new word after a change ($((SECONDS - begun)) s)"
