#!/usr/bin/env bash
# sway (headless, pixman) at an output scale, with waybar at the top: the
# program's word window, a layer surface, is drawn at the output's scale
# (not a scale-1 picture enlarged by the compositor) and stands at the bar's
# edge. A fractional scale needs the compositor's fractional-scale protocol;
# without it the run is skipped (exit 77).
# Usage (as an unprivileged user, on a private session bus; see sway.sh):
#   sway_scale_session.sh PROGRAM_FOLDER SCREENSHOT_FOLDER SCALE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib.sh"
program_dir="$1"
shots="$2"
scale="$3"
scratch_dir work
fail() {
  echo "FAIL: $*"
  for log in sway waybar program; do
    [ ! -s "$work/$log.log" ] || { echo "--- $log said:"; tail -n 15 "$work/$log.log"; }
  done
  exit 1
}

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
sway_pid= waybar_pid= pid=
at_exit 'stop_process "$sway_pid"'
at_exit 'stop_process "$waybar_pid"'
at_exit 'stop_process "$pid"'

cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution 1920x1080 position 0 0 scale $scale
xwayland disable
CONF
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
sway_up() {
  kill -0 "$sway_pid" 2>/dev/null || fail "sway ended"
  compgen -G "$XDG_RUNTIME_DIR/wayland-*" >/dev/null && compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null
}
wait_for 30 sway_up || fail "sway did not start"
WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*" | grep -v lock | head -1)")
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
export WAYLAND_DISPLAY SWAYSOCK
echo "sway $(sway --version | awk '{print $3}') at scale $scale"

# A whole scale is an integer buffer scale; any other needs the protocol.
if [ "${scale%.*}" != "$scale" ] && [ "${scale#*.}" != 0 ]; then
  if ! weston-info 2>/dev/null | grep -q wp_fractional_scale_manager_v1; then
    echo "SKIP: this sway offers no wp_fractional_scale_manager_v1; at scale $scale it enlarges an integer scale's picture"
    exit 77
  fi
fi

# The bar's height in output pixels: waybar gives it in logical ones.
mkdir -p "$work/home" "$work/appdata/Lumivale"
HOME="$work/home" waybar >"$work/waybar.log" 2>&1 &
waybar_pid=$!
bar_up() { grep -q "Bar configured" "$work/waybar.log"; }
wait_for 30 bar_up || fail "waybar did not come up"
bar=$(sed -n 's/.*Bar configured (width: [0-9]*, height: \([0-9]*\)).*/\1/p' "$work/waybar.log" | head -1)
logical_width=$(awk -v s="$scale" 'BEGIN { printf "%d", 1920 / s }')
echo "waybar: $logical_width x $bar logical pixels at the top"

echo '[{"word": "木漏れ日", "url": "https://example.org/komorebi"}]' >"$work/appdata/Lumivale/words-cache.json"
echo '{"displayMode": "overlay"}' >"$work/appdata/Lumivale/settings.json"
APPDATA="$work/appdata" HOME="$work/home" QT_QPA_PLATFORM= "$program_dir/lumivale" >"$work/program.log" 2>&1 &
pid=$!

# The word window: the box of its background's pixels, in output pixels.
window_box() {
  local box
  box=$(convert "$1" -alpha off -fill black +opaque '#282830' -fill white -opaque '#282830' \
    -format '%@' info: 2>/dev/null) || return 0
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] && [ "${BASH_REMATCH[1]}" -lt 1920 ] || return 0
  echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
# Below the bar: its top row is the bar's bottom edge, at the output's scale.
edge=$(awk -v s="$scale" -v b="$bar" 'BEGIN { printf "%d", b * s + 0.5 }')
placed() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  grim "$work/now.png" 2>/dev/null && read -r x y w h < <(window_box "$work/now.png") && [ "$y" -eq "$edge" ]
}
wait_for 30 placed || fail "no word window just below the bar (row $edge) at scale $scale"
echo "word window: ${w}x${h} at $x,$y (output pixels)"
# Centred along the bar, give or take the rounding of the logical position.
centre=$(((1920 - w) / 2))
[ $((x - centre)) -le 2 ] && [ $((centre - x)) -le 2 ] || fail "not centred along the bar (x $x, centre $centre)"

# At scale 2, a picture drawn at scale 1 and enlarged is made of 2 x 2
# blocks of one colour each: it equals itself taken down to every second
# pixel and up again. At other scales the rows and columns stand apart too.
convert "$work/now.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/word.png"
if [ "$scale" = 2 ]; then
  convert "$work/word.png" -sample 50% -sample 200% "$work/blocks.png"
  differ=$(compare -metric AE "$work/word.png" "$work/blocks.png" null: 2>&1 || true)
  echo "pixels that differ from 2 x 2 copies: $differ of $((w * h))"
  [ "${differ%%.*}" -gt 0 ] 2>/dev/null || fail "the word is a scale-1 picture enlarged 2 x 2"
else
  # The same word at scale 1, enlarged the way the compositor would: any
  # picture drawn at the output's pixels differs from it.
  convert "$work/word.png" -resize "$(awk -v s="$scale" 'BEGIN { printf "%d", 100 / s }')%" \
    -resize "${w}x${h}!" "$work/blocks.png"
  differ=$(compare -metric AE -fuzz 10% "$work/word.png" "$work/blocks.png" null: 2>&1 || true)
  echo "pixels that differ from a scale-1 picture enlarged: $differ of $((w * h))"
  [ "${differ%%.*}" -gt 0 ] 2>/dev/null || fail "the word is a scale-1 picture enlarged"
fi

# The bar and the word, enlarged 4 x with every pixel kept.
name="sway-scale-${scale/./-}"
cp "$work/now.png" "$shots/$name.png"
convert "$work/now.png" -crop "$((1920 - x + 16))x$((y + h + 16))+$((x - 16))+0" +repage -filter point \
  -scale 400% "$shots/$name-x4.png"

# The output back at scale 1 while the program runs: the same word, half as
# many output pixels, below the bar again.
swaymsg -q output HEADLESS-1 scale 1
edge=$bar
wide=$w
halved() { placed && [ $((2 * w - wide)) -le 4 ] && [ $((wide - 2 * w)) -le 4 ]; }
wait_for 30 halved || fail "after a change to scale 1 the word window is ${w}x${h} at $x,$y"
echo "at scale 1 since: ${w}x${h} at $x,$y"
echo "ok: at scale $scale the word is drawn at the output's pixels, just below the bar, and follows a change of scale"
