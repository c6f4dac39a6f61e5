#!/usr/bin/env bash
# GNOME Shell on Wayland on this session bus, nested in a virtual X display
# (Xvfb) whose input goes to the shell as a user's would, and the program on
# the shell's Xwayland in both modes: where the word window stands, that the
# shell's screenshot shows it, that a right press on it opens the menu, and
# that the menu closes on Escape, on a click on the desktop and on a click
# on the top bar.
# Usage (on a private session bus, see scripts/test-gnome):
#   gnome_session.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
program="$1"
shots="$2"
scratch_dir work
fail() {
  echo "FAIL: $*"
  # What the shell showed then, once it can show anything.
  ! declare -F screenshot >/dev/null || screenshot "$shots/gnome-failed.png" 2>/dev/null || true
  [ ! -s "${work:-}/shell.log" ] || { echo "--- gnome-shell said:"; tail -n 30 "$work/shell.log"; }
  exit 1
}
die() { fail "$@"; }

. "$here/shell.sh"

visible_windows() { xdotool search --onlyvisible --classname lumivale 2>/dev/null | sort || true; }
for mode in overlay taskbar; do
  mkdir -p "$work/$mode/Lumivale"
  echo '[{"word": "語彙", "url": "https://example.org/1"}]' >"$work/$mode/Lumivale/words-cache.json"
  settings="{\"displayMode\": \"$mode\"}"
  echo "$settings" >"$work/$mode/Lumivale/settings.json"
  APPDATA="$work/$mode" HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" &
  pid=$!
  word_window() { xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | head -1; }
  shown() { [ -n "$(word_window)" ]; }
  wait_for 20 shown || fail "$mode: the word window did not appear"
  # Taken now: the window that holds the focus for the menu has its title.
  word=$(word_window)
  # The first placement follows the first layout: until then the window may
  # stand elsewhere.
  placed() {
    eval "$(xdotool getwindowgeometry --shell "$word")"
    [ "$Y" -eq "$area_top" ] && [ "$X" -eq $(((1920 - WIDTH) / 2)) ]
  }
  wait_for 10 placed || true
  echo "$mode: word window ${WIDTH}x${HEIGHT} at $X,$Y"
  # Below the bar, centred, in both modes: without a notification area the
  # window must stay in reach.
  [ "$Y" -eq "$area_top" ] || fail "$mode: the window stands at y $Y, not below the top bar (y $area_top)"
  [ "$X" -eq $(((1920 - WIDTH) / 2)) ] || fail "$mode: the window is not centred (x $X)"

  shot="$shots/gnome-$mode.png"
  # Its background on its middle line, in the padding at both ends, where
  # the word's glyphs never reach; the shell composes a mapped window into
  # its next frame, not at once.
  cy=$((Y + HEIGHT / 2))
  colour=
  drawn() {
    desktop_shown || return 1
    rm -f "$shot"
    screenshot "$shot" || fail "$mode: the shell gave no screenshot"
    for cx in $((X + 3)) $((X + WIDTH - 4)); do
      colour=$(convert "$shot" -format "%[hex:u.p{$cx,$cy}]" info: | cut -c1-6)
      [ "${colour,,}" = 282830 ] || return 1
    done
  }
  wait_for 10 drawn || fail "$mode: the screenshot shows #$colour at $cx,$cy, not the window's #282830"
  echo "$mode: the screenshot shows the window's #282830 at $((X + 3)),$cy and $((X + WIDTH - 4)),$cy"

  before=$(visible_windows)
  new_windows() { comm -13 <(echo "$before") <(visible_windows); }
  # The menu is the program's new window that the window manager does not
  # manage.
  menu_window() {
    local w
    for w in $(new_windows); do
      xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && echo "$w"
    done | head -1
  }
  menu_open() { [ -n "$(menu_window)" ]; }
  menu_closed() { [ -z "$(new_windows)" ]; }
  # The unseen window that holds the focus while the menu is open.
  focus_holder() {
    local w
    for w in $(new_windows); do
      xwininfo -id "$w" | grep -q 'Override Redirect State: no' && echo "$w"
    done | head -1
  }
  # The X window the shell has the pointer on: the shell picks the window
  # under the pointer from what it has composed, which may lag behind a
  # window mapped or unmapped just now, and hands a press to that window.
  pointer_window=
  pointer_on() {
    pointer_window=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
    [ -n "$1" ] && [ "$pointer_window" = "$1" ]
  }
  open_menu() {
    wait_for 10 desktop_shown || fail "$mode: the shell stays in its overview"
    # Without --sync, which waits for ever when the pointer is there already.
    user mousemove "$wx" "$cy"
    wait_for 10 pointer_on "$word" ||
      fail "$mode: the pointer at $wx,$cy is on window $pointer_window, not on the word window $word"
    user click 3
    wait_for 10 menu_open || fail "$mode: a right press on the word window opened no menu"
  }
  wx=$((X + WIDTH / 2))
  open_menu
  eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
  echo "$mode: the right press opened a menu ${WIDTH}x${HEIGHT} at $X,$Y"
  [ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 100 ] || fail "$mode: the menu is ${WIDTH}x${HEIGHT}"
  screenshot "$shots/gnome-$mode-menu.png" || fail "$mode: the shell gave no screenshot"
  # What holds the focus for the menu is not seen: the desktop beside the
  # menu looks as it did without it.
  for spot in 300,700 1800,900; do
    with=$(convert "$shots/gnome-$mode-menu.png" -format "%[hex:u.p{$spot}]" info:)
    without=$(convert "$shot" -format "%[hex:u.p{$spot}]" info:)
    [ "$with" = "$without" ] || fail "$mode: with the menu open the desktop at $spot is #$with, not #$without"
  done
  user key Escape
  wait_for 5 menu_closed || fail "$mode: Escape left the menu open"
  echo "$mode: Escape closed it"
  if [ "$mode" = overlay ]; then
    # A click on the desktop, left of the word window, and one on the top
    # bar, on its empty stretch right of the middle.
    for spot in "desktop 300 700" "top bar 1300 12"; do
      set -- $spot
      [ $# -eq 3 ] || set -- "$1 $2" "$3" "$4"
      open_menu
      user mousemove --sync "$2" "$3"
      # On the desktop the click is the focus holder's, once the shell has
      # it there; the top bar is the shell's own.
      if [ "$1" = desktop ]; then
        holder_under() { pointer_on "$(focus_holder)"; }
        wait_for 10 holder_under || fail "$mode: the pointer at $2,$3 is on window $pointer_window, not on the menu's focus holder"
      fi
      user click 1
      wait_for 5 menu_closed || fail "$mode: a click on the $1 left the menu open"
      echo "$mode: a click on the $1 closed it"
      # The shell may have opened something at the click; Escape closes it.
      user key Escape
    done
  fi

  [ "$(cat "$work/$mode/Lumivale/settings.json")" = "$settings" ] || fail "$mode: the settings file changed"
  stop_process "$pid"
  pid=
done
echo "ok: in both modes below the top bar, in the shell's screenshot, the menu on a right press, closed on Escape and by clicks elsewhere"
