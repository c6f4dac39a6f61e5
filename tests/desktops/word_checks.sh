# The checks every desktop test makes of the word window, sourced after
# lib.sh. The desktop's script defines `take_screenshot FILE` (the screen as
# the desktop shows it) and sets `word` (the word window's X id) and `work`
# (a scratch folder); failures are collected in `failures`.
failures=()
fail() { echo "FAIL: $*"; failures+=("$*"); }

# word_where: "WxH at X,Y" of the word window; its geometry is left in X, Y,
# WIDTH and HEIGHT.
word_where() {
  eval "$(xdotool getwindowgeometry --shell "$word" 2>/dev/null)" || return 1
  echo "${WIDTH}x${HEIGHT} at $X,$Y"
}

# word_shown_now: the screenshot shows the word window's background on its
# middle line, in the padding at both ends, where the glyphs never reach.
word_shown_now() {
  local shot="$work/check.png" cy cx colour
  word_where >/dev/null || return 1
  take_screenshot "$shot" || return 1
  cy=$((Y + HEIGHT / 2))
  for cx in $((X + 3)) $((X + WIDTH - 4)); do
    colour=$(convert "$shot" -format "%[hex:u.p{$cx,$cy}]" info: 2>/dev/null | cut -c1-6)
    [ "${colour,,}" = 282830 ] || return 1
  done
}

# word_in_view NAME: the word window is in view, or comes back into view
# within five seconds (a window manager's restack takes a moment on a busy
# machine), and has not been marked as demanding attention (a raise the
# window manager took for a focus steal); says which, and records a failure
# when it is not.
word_in_view() {
  if wait_for 5 word_shown_now; then
    echo "in view: $1 (word window $(word_where))"
  else
    fail "$1: the word window ($(word_where)) is not in view"
  fi
  ! xprop -id "$word" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_DEMANDS_ATTENTION ||
    fail "$1: the word window demands attention"
}

# word_checks_done DESKTOP: the end of a desktop's test.
word_checks_done() {
  [ ${#failures[@]} -eq 0 ] || { echo "${#failures[@]} failure(s) on $1"; exit 1; }
  echo "ok: $1"
}
