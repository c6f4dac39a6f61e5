#!/usr/bin/env bash
# The real program in "taskbar" mode under openbox with LXQt's panel as
# Debian packages it (its notification area takes the program's D-Bus item),
# on a session bus of its own: forty word changes, driven as fast as the
# program takes them through the exported menu's "次の語", and the word
# window stands on the panel after every one, also where the window manager
# has moved it off the panel (openbox does so when a window grows downwards
# with its top edge in place, as a word a pixel taller than the last one
# makes it).
# Usage (on a display without a notification area): lxqt_panel.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
command -v lxqt-panel >/dev/null || { echo "SKIP: lxqt-panel is not installed"; exit 77; }
scratch_dir work
die() { echo "FAIL: $*"; exit 1; }
private_home "$work"

start_session_bus "$work" || exit 1
start_openbox "$work" || exit 1
panel_pid= pid=
at_exit 'stop_process "$panel_pid"'
at_exit 'stop_process "$pid"'

# Its packaged layout lies in /usr/share/lxqt, which an LXQt session adds
# to the configuration folders.
XDG_CONFIG_DIRS=/etc/xdg:/usr/share lxqt-panel >"$work/panel.log" 2>&1 &
panel_pid=$!
panel_rect() {
  local w
  for w in $(xdotool search --onlyvisible --classname lxqt-panel 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$WIDTH" -ge 200 ] && [ "$HEIGHT" -lt 100 ] && { echo "$X $Y $WIDTH $HEIGHT"; return; }
  done
  return 1
}
wait_for 30 panel_rect >/dev/null || { tail -20 "$work/panel.log"; die "lxqt-panel did not come up"; }
wait_for 30 sni_watcher_up || { tail -20 "$work/panel.log"; die "lxqt-panel's notification area did not take the D-Bus watcher's name"; }
panel=$(panel_rect)
echo "lxqt-panel $(dpkg-query -W -f='${Version}' lxqt-panel): panel at $panel (x y width height)"

# Twenty words of different lengths, so that the window's size changes with
# them; a word only every two minutes from the timer.
mkdir -p "$work/program" "$work/appdata/Lumivale"
cp "$program" "$work/program/lumivale"
/usr/bin/python3 - "$work/program/words.json" <<'PY'
import json, sys
words = ["語", "言葉", "推敲する", "語彙の森", "光", "文章を磨く", "比喩", "余韻の残る結び", "句読点", "行間",
         "書き出し", "推す", "敲く", "言の葉", "筆致", "語感", "文体の癖", "韻", "段落の切れ目", "結語"]
json.dump({"words": [{"word": w, "url": "https://example.org/%d" % i} for i, w in enumerate(words)]},
          open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
PY
echo '{"intervalSeconds": 120, "openAtLogin": false, "displayMode": "taskbar"}' >"$work/appdata/Lumivale/settings.json"
APPDATA="$work/appdata" "$work/program/lumivale" >"$work/program.log" 2>&1 &
pid=$!
word=
word_window() { word=$(managed_window_of "$pid") && [ -n "$word" ]; }
wait_for 30 word_window || die "the word window did not show"
wait_for 30 sni_registered || die "the program's item did not register with lxqt-panel's watcher"

/usr/bin/python3 "$here/word_changes.py" "$word" "$panel" "${CHANGES:-40}"
echo "ok: lxqt-panel"
