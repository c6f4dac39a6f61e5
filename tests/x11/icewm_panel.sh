#!/usr/bin/env bash
# The real program under IceWM as Debian packages it, with its own taskbar
# (which IceWM keeps out of its stacking list) and its packaged default
# configuration, in "taskbar" mode. Ten rounds, one every two seconds, of a
# right click on the tray icon, Escape, a left click and Escape, after which
# IceWM raises its taskbar: after every round the word window is in view within a second
# (its pixels on the screen) and stands above the taskbar among the root's
# children; after six quick rounds more, it is in view within 3 s and stays.
# Usage (on a display without a notification area):
#   icewm_panel.sh PROGRAM PROBE [SCREENSHOT.png]
#   PROBE is the x_probe helper; with SCREENSHOT, the screen after the last
#   round is saved there.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
probe="$2"
shot="${3:-}"
scratch_dir work
failures=()
fail() { echo "FAIL: $*"; failures+=("$*"); }
die() { echo "FAIL: $*"; exit 1; }

private_home "$work"

wm_pid=
pid=
at_exit 'stop_process "$wm_pid"'
at_exit 'stop_process "$pid"'
icewm >"$work/icewm.log" 2>&1 &
wm_pid=$!
# The taskbar: IceWM's frame around its window of class "TaskBar".
taskbar_window() { xdotool search --onlyvisible --classname icewm 2>/dev/null | while read -r w; do
  xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"TaskBar"' && { echo "$w"; break; }; done; }
root_child_of() {
  local w=$1 parent
  while parent=$(xwininfo -children -id "$w" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    [ -n "$parent" ] && [ "$((parent))" -ne "$((root))" ]; do w=$parent; done
  echo "$w"
}
taskbar_up() { [ -n "$(taskbar_window)" ]; }
wait_for 30 taskbar_up || { tail -20 "$work/icewm.log"; die "IceWM's taskbar did not come up"; }
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
bar=$(taskbar_window)
eval "$(xdotool getwindowgeometry --shell "$bar")"
echo "icewm $(dpkg-query -W -f='${Version}' icewm): taskbar ${WIDTH}x${HEIGHT} at $X,$Y"

mkdir -p "$work/program" "$work/appdata/Lumivale"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "語彙の森", "url": "https://example.org/goi"}]}' >"$work/program/words.json"
# A new word only every two minutes: whatever raises the window in between is no placement.
echo '{"intervalSeconds": 120, "openAtLogin": false, "displayMode": "taskbar"}' \
  >"$work/appdata/Lumivale/settings.json"
APPDATA="$work/appdata" "$work/program/lumivale" >"$work/program.log" 2>&1 &
pid=$!

word_window() { managed_window_of "$pid"; }
word_shown() { word=$(word_window) && [ -n "$word" ] && "$probe" shown "$word" 0 >/dev/null 2>&1; }
wait_for 30 word_shown || die "the word window did not show"
icon_there() { [ -n "$(tray_icons '("icewm" "TaskBar")')" ]; }
wait_for 30 icon_there || die "no tray icon in IceWM's taskbar"
read -r size ix iy < <(tray_icons '("icewm" "TaskBar")' | head -1)
ix=$((ix + ${size%x*} / 2)) iy=$((iy + ${size#*x} / 2))
eval "$(xdotool getwindowgeometry --shell "$word")"
echo "word window ${WIDTH}x${HEIGHT} at $X,$Y; tray icon at $ix,$iy"

# A menu opened since the list taken before the click.
menu_open() { menu_opened_since "$before"; }
menu_closed() { ! menu_open; }
# click_and_escape BUTTON: the button on the tray icon opens the menu,
# Escape closes it.
click_and_escape() {
  before=$(visible_tops)
  # From beside the icon: a move to where the pointer is already never syncs.
  xdotool mousemove --sync $((ix - 2)) "$iy" mousemove --sync "$ix" "$iy" click "$1"
  wait_for 5 menu_open || fail "round $round: button $1 on the tray icon opened no menu"
  xdotool key Escape
  wait_for 5 menu_closed || fail "round $round: Escape did not close the menu"
}
# Above the taskbar among the root's children (xwininfo lists them top first).
above_taskbar() {
  local top_word top_bar id
  top_word=$(root_child_of "$word") top_bar=$(root_child_of "$bar")
  while read -r id _; do
    case $id in 0x*) ;; *) continue ;; esac
    [ "$((id))" -eq "$((top_word))" ] && return 0
    [ "$((id))" -eq "$((top_bar))" ] && return 1
  done < <(xwininfo -root -children)
  return 1
}

for round in 1 2 3 4 5 6 7 8 9 10; do
  begun=$(date +%s%N)
  click_and_escape 3
  click_and_escape 1
  if ms=$("$probe" shown "$word" 1000); then
    above_taskbar || fail "round $round: the word window is in view but below the taskbar"
    echo "ok: round $round: the word window is in view after $ms ms"
  else
    fail "round $round: the word window is not in view a second after the round"
  fi
  # At a person's pace, a round in two seconds: the word window may give up
  # after a few raises within that span, against a window that raises itself.
  left_ms=$((2000 - ($(date +%s%N) - begun) / 1000000))
  [ "$left_ms" -le 0 ] || sleep "$(printf '%d.%03d' $((left_ms / 1000)) $((left_ms % 1000)))"
done

# Six quick rounds, one right after the other, spend the raise budget: it
# comes back, and the word window with it, within 3 s, and it stays in view.
for round in q1 q2 q3 q4 q5 q6; do
  click_and_escape 3
  click_and_escape 1
done
if ms=$("$probe" shown "$word" 3000); then
  echo "ok: after six quick rounds the word window is in view after $ms ms"
  "$probe" stays "$word" 2000 || fail "the word window is covered again after six quick rounds"
else
  fail "the word window is not in view within 3 s of six quick rounds"
fi

if [ -n "$shot" ]; then
  mkdir -p "$(dirname "$shot")"
  import -window root "$shot"
  echo "saved $shot"
fi
[ ${#failures[@]} -eq 0 ] || { echo "${#failures[@]} failure(s)"; exit 1; }
echo "ok: icewm"
