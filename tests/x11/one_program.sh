#!/usr/bin/env bash
# One program per user folder: a second start while the first runs ends at
# once with status 0, writes nothing and shows nothing; once the first has
# ended, by "終了" or by a kill, a new start runs.
# Usage (on a display with a notification area): one_program.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
program="$1"
scratch_dir work
pids=()
at_exit 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done'
export APPDATA="$work/appdata" HOME="$work/home"
mkdir -p "$work/program" "$APPDATA" "$HOME"
cp "$program" "$work/program/lumivale"
echo '{"words": [{"word": "一度", "url": "https://example.org/ichido"}]}' >"$work/program/words.json"

fail() { echo "FAIL: $*"; exit 1; }
# Icons in the panel and word windows on screen, of any process.
icons() { tray_icons | wc -l; }
word_windows() { xdotool search --onlyvisible --name '^Lumivale$' 2>/dev/null | wc -l; }
shown_once() { [ "$(icons)" -eq 1 ] && [ "$(word_windows)" -eq 1 ]; }
folder_state() { (cd "$work" && find appdata home -printf '%p %s %T@\n' | sort); }

start() {
  "$work/program/lumivale" &
  started=$!
  pids+=("$started")
}
# A start while one runs: status 0, at once, nothing shown or written.
second_start_ends() {
  local state_before; state_before=$(folder_state)
  start
  local second=$started
  ended() { ! kill -0 "$second" 2>/dev/null; }
  wait_for 20 ended || fail "$1: the second start is still running"
  local status=0
  wait "$second" || status=$?
  [ "$status" -eq 0 ] || fail "$1: the second start ended with status $status"
  [ "$(folder_state)" = "$state_before" ] || fail "$1: the second start changed the user folder"
  shown_once || fail "$1: $(icons) icons and $(word_windows) word windows after the second start"
  kill -0 "$first" 2>/dev/null || fail "$1: the first program ended"
  echo "ok: $1: a second start ended with 0 and left the first alone"
}

start
first=$started
wait_for 30 shown_once || fail "the first start shows $(icons) icons and $(word_windows) word windows"
second_start_ends "first start"

# "終了" from the tray menu: the menu is the window the right click brings up,
# its last item "終了".
read -r ix iy < <(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {p=1; next}
  p && /\("lumivale" "Lumivale"\)/ {n=split($0,f," "); split(f[n],a,"+"); split(f[n-1],s,"x"); print a[2]+s[1]/2, a[3]+8; exit}')
before=$(xdotool search --onlyvisible --classname lumivale | sort)
new_windows() { comm -13 <(echo "$before") <(xdotool search --onlyvisible --classname lumivale 2>/dev/null | sort); }
menu_open() { [ -n "$(new_windows)" ]; }
xdotool mousemove --sync "$ix" "$iy" click 3
wait_for 10 menu_open || fail "the tray menu did not open"
eval "$(xdotool getwindowgeometry --shell "$(new_windows | head -1)")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 12)) click 1
first_ended() { ! kill -0 "$first" 2>/dev/null; }
wait_for 10 first_ended || fail "the first program did not end at 終了"
wait "$first" || fail "the first program ended with status $?"
nothing_shown() { [ "$(icons)" -eq 0 ] && [ "$(word_windows)" -eq 0 ]; }
wait_for 10 nothing_shown || fail "the first program's windows stayed"

start
first=$started
wait_for 30 shown_once || fail "no start after 終了"
echo "ok: a start after 終了 runs"
second_start_ends "after 終了"

# Killed outright: the claim goes with the process.
kill -9 "$first"
wait "$first" 2>/dev/null || true
wait_for 10 nothing_shown || fail "the killed program's windows stayed"
start
first=$started
wait_for 30 shown_once || fail "no start after a kill"
echo "ok: a start after a kill runs"
second_start_ends "after a kill"

# A quit followed at once by a start, again and again: each time the quitting
# program ends and the new one runs, alone.
for round in 1 2 3 4 5 6; do
  old=$first
  kill -TERM "$old"
  start
  first=$started
  wait "$old" || fail "round $round: the quitting program ended with status $?"
  wait_for 30 shown_once || fail "round $round: $(icons) icons and $(word_windows) word windows after a quit and a start"
  kill -0 "$first" 2>/dev/null || fail "round $round: the start right after the quit did not run"
done
echo "ok: a start right after a quit runs, 6 times in 6"

# The same with the start landing in the middle of the end for certain: the
# quitting program is stopped, and let go a moment at a time, until it has
# said that it is ending (a second abstract socket name, "...-ending", that
# takes connections: bound is not enough, a connection is refused until it
# listens); the start comes while it stands stopped there, and must wait for
# its end.
# On a busy machine this shell may not run again before the program has
# gone through its whole end: then again, with a new one, a few times.
# Whether program $1 listens under its "-ending" name. Only its own sockets
# count: the programs of tests that run beside this one have such names
# too. /proc/net/unix: Num RefCount Protocol Flags Type St Inode Path; the
# flag 00010000 marks a listening socket.
ending_listens() {
  local inodes
  inodes=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n') || true
  [ -n "$inodes" ] || return 1
  awk -v inodes="$inodes" 'BEGIN {n = split(inodes, a, "\n"); for (i = 1; i <= n; i++) mine[a[i]] = 1}
    $4 == "00010000" && ($7 in mine) && $8 ~ /^@lumivale-.*-ending$/ {found = 1} END {exit !found}' /proc/net/unix
}
said=0
for attempt in 1 2 3 4 5; do
  old=$first
  kill -STOP "$old"
  kill -TERM "$old"
  for _ in $(seq 2000); do
    kill -CONT "$old" 2>/dev/null && kill -STOP "$old" 2>/dev/null || break
    if ending_listens "$old"; then said=1; break; fi
  done
  [ "$said" = 1 ] && break
  kill -CONT "$old" 2>/dev/null || true
  wait "$old" || fail "attempt $attempt: the quitting program ended with status $?"
  start
  first=$started
  wait_for 30 shown_once || fail "attempt $attempt: $(icons) icons and $(word_windows) word windows after a start"
done
[ "$said" = 1 ] || fail "the quitting program ended without saying so, $attempt times"
start
first=$started
sleep 1
kill -0 "$first" 2>/dev/null || fail "a start during the end of the last program did not wait for it"
kill -CONT "$old"
wait "$old" || fail "the stopped program ended with status $?"
wait_for 30 shown_once || fail "$(icons) icons and $(word_windows) word windows after a start during an end"
kill -0 "$first" 2>/dev/null || fail "the start during the end did not run"
echo "ok: a start during the end of the last program waits for it and runs"

kill "$first"
wait "$first" || fail "the last program ended with status $? on SIGTERM"
wait_for 10 nothing_shown || fail "the last program's windows stayed"

# A per-user folder that cannot be made (a file stands where it should be):
# still one program.
echo x >"$work/not-a-folder"
export APPDATA="$work/not-a-folder"
start
first=$started
wait_for 30 shown_once || fail "no start with an unwritable per-user folder"
second_start_ends "unwritable per-user folder"
kill "$first"
wait "$first" || fail "the last program ended with status $? on SIGTERM"
