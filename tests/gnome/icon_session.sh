#!/usr/bin/env bash
# GNOME Shell with the AppIndicator extension (Ubuntu's top bar), nested in a
# virtual X display, and the program's icon in its top bar at 16 px, for
# three words in turn. Checks that the bar shows the item's 16 px picture
# itself, and saves gnome-icon-bar.png (the top bar's right end) and
# gnome-icon-16.png: the icon as the bar shows it, enlarged 8 times (nearest
# neighbour), above the 64 px picture shrunk to 16 px.
# Usage (on a private session bus, as scripts/screenshot-gnome-icon runs it):
#   icon_session.sh PROGRAM SCREENSHOT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
program="$1"
shots="$2"
scratch_dir work
fail() {
  echo "FAIL: $*"
  [ ! -s "${work:-}/shell.log" ] || { echo "--- gnome-shell said:"; tail -n 30 "$work/shell.log"; }
  exit 1
}
extension=ubuntu-appindicators@ubuntu.com
[ -d "/usr/share/gnome-shell/extensions/$extension" ] || { echo "skipped: gnome-shell-extension-appindicator is not installed"; exit 77; }

die() { fail "$@"; }
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['$extension']"
. "$here/shell.sh"
watcher_up() {
  gdbus introspect --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher >/dev/null 2>&1
}
wait_for 30 watcher_up || fail "the AppIndicator extension put no watcher on the bus"
echo "gnome-shell $(gnome-shell --version | awk '{print $3}') on $DISPLAY, with $extension"

# The icon in the top bar: the square of the picture's background colour
# there, (32, 32, 36) at the extension's opacity of 240 over the black bar:
# (30, 30, 34), reached once the icon has faded in.
find_icon() {
  screenshot "$work/bar.png" || return 1
  convert "$work/bar.png" -crop 1920x32+0+0 +repage -depth 8 rgb:"$work/bar.rgb" || return 1
  /usr/bin/python3 - "$work/bar.rgb" >"$work/icon-box" <<'EOF'
import sys
raw = open(sys.argv[1], "rb").read()
width, height = 1920, 32
hits = [(x, y) for y in range(height) for x in range(width)
        if all(abs(raw[(y * width + x) * 3 + k] - v) <= 2 for k, v in enumerate((30, 30, 34)))]
# Text on the bar has a pixel or two of that colour; the icon has many, together.
groups = []
for x, y in sorted(hits):
    if groups and x - groups[-1][-1][0] <= 3:
        groups[-1].append((x, y))
    else:
        groups.append([(x, y)])
if groups:
    icon = max(groups, key=len)
    xs = [x for x, _ in icon]
    ys = [y for _, y in icon]
    print(max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs), min(ys))
EOF
  read -r w h x y <"$work/icon-box" || return 1
  [ "${w:-0}" -ge 14 ] && [ "${w:-0}" -le 18 ] && [ "${h:-0}" -ge 14 ] && [ "${h:-0}" -le 18 ]
}
items() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
}
no_items() { items | grep -q '@as \[\]'; }
# The item of the word the watcher holds, and its pictures: each size
# written as a PNG (the protocol's ARGB in network order, as RGBA).
item_pictures() {
/usr/bin/python3 - "$work" "$1" <<'EOF'
import subprocess, sys, time
import dbus
work, word = sys.argv[1], sys.argv[2]
bus = dbus.SessionBus()
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
item = None
for _ in range(200):
    for name in watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                            dbus_interface=dbus.PROPERTIES_IFACE):
        # "service/path", or as this watcher writes it, "service@/path".
        service, _, path = str(name).partition("/")
        try:
            candidate = bus.get_object(service.rstrip("@"), "/" + (path or "StatusNotifierItem"))
            tip = candidate.Get("org.kde.StatusNotifierItem", "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
        except dbus.DBusException:
            continue
        if str(tip[2]) == "Lumivale — " + word:
            item = candidate
    if item:
        break
    time.sleep(0.1)
if not item:
    sys.exit(1)
pixmaps = item.Get("org.kde.StatusNotifierItem", "IconPixmap", dbus_interface=dbus.PROPERTIES_IFACE)
for w, h, data in pixmaps:
    data = bytes(data)
    rgba = bytearray()
    for i in range(0, len(data), 4):
        rgba += bytes((data[i + 1], data[i + 2], data[i + 3], data[i]))
    raw = "%s/pixmap-%d.rgba" % (work, int(w))
    with open(raw, "wb") as f:
        f.write(rgba)
    subprocess.run(["convert", "-size", "%dx%d" % (int(w), int(h)), "-depth", "8", "rgba:" + raw,
                    "%s/pixmap-%d.png" % (work, int(w))], check=True)
print("the item carries", sorted(int(w) for w, _, _ in pixmaps))
EOF
}

# One word at a time, a simple one and two of many strokes: the icon as the
# top bar shows it, then the same picture at 64 px shrunk to 16 px.
panels=()
for word in 語彙 雪錦 籟; do
  rm -rf "$work/appdata" "$work"/pixmap-*
  mkdir -p "$work/appdata/Lumivale"
  echo "[{\"word\": \"$word\", \"url\": \"https://example.org/1\"}]" >"$work/appdata/Lumivale/words-cache.json"
  APPDATA="$work/appdata" HOME="$work/home" QT_QPA_PLATFORM=xcb "$program" &
  pid=$!
  item_pictures "$word" || fail "$word: the program's item did not come with its pictures"
  [ -f "$work/pixmap-64.png" ] && [ -f "$work/pixmap-16.png" ] || fail "$word: the item carries no 16 and 64 px pictures"
  wait_for 30 find_icon || { cp "$work/bar.png" "$shots/gnome-icon-bar.png" 2>/dev/null; false; } ||
    fail "$word: no 16 px icon found in the top bar ($(cat "$work/icon-box" 2>/dev/null))"
  read -r w h x y <"$work/icon-box"
  echo "$word: the icon stands in the top bar at $x,$y, ${w}x${h}"
  # What the bar shows is the item's 16 px picture itself, at the
  # extension's opacity over the black bar.
  convert "$work/bar.png" -crop "16x16+$x+$y" +repage -depth 8 rgb:"$work/shown.rgb"
  convert "$work/pixmap-16.png" -depth 8 rgb:"$work/drawn.rgb"
  apart=$(/usr/bin/python3 -c '
import sys
shown, drawn = (open(f, "rb").read() for f in sys.argv[1:3])
print(max(abs(a - round(b * 240 / 255)) for a, b in zip(shown, drawn)))' "$work/shown.rgb" "$work/drawn.rgb")
  echo "$word: the bar shows the 16 px picture, each channel within $apart of it"
  [ "$apart" -le 3 ] || fail "$word: the bar shows another picture than the 16 px one ($apart apart)"
  [ "$word" != 語彙 ] || convert "$work/bar.png" -crop "480x32+$((1920 - 480))+0" +repage "$shots/gnome-icon-bar.png"
  convert "$work/bar.png" -crop "16x16+$x+$y" +repage -filter point -resize 800% "$work/now-$word.png"
  convert "$work/pixmap-64.png" -resize 16x16 -filter point -resize 800% "$work/shrunk-$word.png"
  panels+=("$work/now-$word.png" "$work/shrunk-$word.png")
  stop_process "$pid"
  pid=
  # The next word's icon must not be taken for this one.
  wait_for 10 no_items || fail "$word: the item stayed with the watcher after the program ended"
done
# Columns of two: the top bar now above, the 64 px picture shrunk below.
columns=()
for ((i = 0; i < ${#panels[@]}; i += 2)); do
  convert "${panels[i]}" "${panels[i + 1]}" -bordercolor '#808080' -border 4 -append +repage "$work/column-$i.png"
  columns+=("$work/column-$i.png")
done
convert "${columns[@]}" -bordercolor white -border 6 +append +repage "$work/columns.png"
convert "$work/columns.png" +repage -background white -gravity south -splice 0x44 -pointsize 14 -fill black \
  -annotate +0+24 "top: the icon in GNOME's top bar at 16 px, drawn at 16 px" \
  -annotate +0+6 "bottom: the 64 px picture shrunk to 16 px (each pixel shown 8 x 8)" \
  "$shots/gnome-icon-16.png"
echo "ok: screenshots gnome-icon-bar.png, gnome-icon-16.png"
