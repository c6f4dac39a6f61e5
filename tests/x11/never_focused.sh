#!/usr/bin/env bash
# The word window never takes the keyboard focus under a window manager that
# gives it to new windows (openbox), from the program's start on, in both
# modes and after a right press on it: another window holds the focus
# throughout, and the active window is never one of the program's.
# Usage (on a display with a notification area, under openbox):
#   never_focused.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
scratch_dir work
pid= holder= spy=
at_exit 'stop_process "$spy"'
at_exit 'stop_process "$pid"'
at_exit 'stop_process "$holder"'
fail() { echo "FAIL: $*"; exit 1; }

# A window that takes the focus, as the user's editor would have it.
xmessage -name focus-holder "the user's window" &
holder=$!
holder_window() { xdotool search --classname focus-holder 2>/dev/null | head -1; }
focused_holder() {
  local w
  w=$(holder_window) && [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]
}
wait_for 20 focused_holder || fail "openbox gave the focus to no window"
holder_id=$(holder_window)

# Every change of the active window, as the window manager publishes it.
xprop -root -spy _NET_ACTIVE_WINDOW >"$work/active" 2>/dev/null &
spy=$!

for mode in overlay taskbar; do
  mkdir -p "$work/$mode/Lumivale"
  echo '[{"word": "語彙", "url": ""}]' >"$work/$mode/Lumivale/words-cache.json"
  echo "{\"displayMode\": \"$mode\"}" >"$work/$mode/Lumivale/settings.json"
  : >"$work/focus"
  APPDATA="$work/$mode" HOME="$work/$mode" QT_QPA_PLATFORM=xcb "$program" &
  pid=$!
  word_window() { xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | head -1; }
  # The focus, looked at as often as the tools allow until the window shows
  # and for a second after.
  shown_at=
  end=$((SECONDS + 20))
  while :; do
    xdotool getwindowfocus 2>/dev/null >>"$work/focus" || true
    if [ -z "$shown_at" ] && [ -n "$(word_window)" ]; then shown_at=$SECONDS; fi
    [ -z "$shown_at" ] || [ $((SECONDS - shown_at)) -lt 2 ] || break
    [ "$SECONDS" -lt "$end" ] || fail "$mode: no word window"
  done
  eval "$(xdotool getwindowgeometry --shell "$(word_window)")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool getwindowfocus 2>/dev/null >>"$work/focus" || true; sleep 0.1; done
  ours=$(xdotool search --pid "$pid" 2>/dev/null | sort -u)
  others=$(sort -u "$work/focus" | grep -vxF "$holder_id" || true)
  [ -z "$others" ] || fail "$mode: the focus went to $(echo $others) (the program's windows: $(echo $ours))"
  for w in $ours; do
    ! grep -qi "$(printf '0x%x' "$w")\$" "$work/active" || fail "$mode: window $w of the program became active"
  done
  echo "ok: $mode: $(wc -l <"$work/focus") looks at the focus from the start on, all at the user's window"
  stop_process "$pid"
  pid=
done
