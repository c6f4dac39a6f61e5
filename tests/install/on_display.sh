# shellcheck shell=bash
# Starting the program on a virtual display until its word window is up, and
# ending it, for the install tests. Source it:
#   . "$(dirname "$0")/on_display.sh"
# The caller defines fail MESSAGE (reports and exits).

on_display_self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
on_display_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# run_on_display WORK FOLDER COMMAND...: runs COMMAND from FOLDER on a fresh
# virtual display, with HOME, APPDATA and XDG_RUNTIME_DIR at WORK/home,
# WORK/appdata and WORK/runtime and no XDG_CONFIG_HOME. COMMAND is a tracer
# that starts the program as its child: with no session bus that can be
# started on demand, the program leaves behind no bus daemon for the tracer
# to wait on. Once the program's word window is up
# it is asked to end; how it ended goes to WORK/outcome, and COMMAND's
# standard error to WORK/stderr.log.
run_on_display() {
  local work=$1 folder=$2
  shift 2
  (
    cd "$folder" || exit
    # The inner shell expands what is in single quotes.
    # shellcheck disable=SC2016
    env -u XDG_CONFIG_HOME HOME="$work/home" APPDATA="$work/appdata" XDG_RUNTIME_DIR="$work/runtime" \
      DBUS_SESSION_BUS_ADDRESS=disabled: "$on_display_root/scripts/with-x-display" \
      bash -c '. "$0"; until_word_window "$@"' "$on_display_self" "$work" "$@"
  )
}

# The word window is titled "Lumivale"; the tray icon's window "lumivale",
# which xdotool's name match does not tell apart.
word_window_up() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" --name '^Lumivale$' 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | head -n 2 | grep -qF '"Lumivale"' && return 0
  done
  return 1
}

# until_word_window WORK COMMAND...: on the display, the part of
# run_on_display that starts, waits, asks the program to end and writes the
# outcome: "ended STATUS", "ended-at-start STATUS" or "no-window".
until_word_window() {
  set -uo pipefail
  local work=$1
  shift
  "$@" 2>"$work/stderr.log" &
  local tracer=$! pid="" up=0 status=timeout deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$pid" ] && pid=$(pgrep -P "$tracer" -x lumivale | head -n 1)
    if [ -n "$pid" ] && word_window_up "$pid"; then
      up=1; break
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$up" != 1 ]; then
    if kill -0 "$tracer" 2>/dev/null; then
      kill -KILL "${pid:-$tracer}" 2>/dev/null; wait "$tracer"; echo "no-window" >"$work/outcome"
    else
      wait "$tracer"; echo "ended-at-start $?" >"$work/outcome"
    fi
    return 0
  fi
  kill -TERM "$pid"
  deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$tracer" 2>/dev/null; then wait "$tracer"; status=$?; break; fi
    sleep 0.1
  done
  if [ "$status" = timeout ]; then kill -KILL "$pid" 2>/dev/null; wait "$tracer"; fi
  echo "ended $status" >"$work/outcome"
}

# expect_ended_zero WORK WHAT: fails unless the program run by run_on_display
# showed its word window and ended with status 0 when asked to. WHAT names
# the program in the messages ("installed", "unpacked").
expect_ended_zero() {
  local work=$1 what=$2 outcome
  outcome=$(cat "$work/outcome" 2>/dev/null || echo unknown)
  case "$outcome" in
    "ended 0") ;;
    ended-at-start*)
      fail "the $what program ended at start (status ${outcome#ended-at-start }) before showing its word window: $(cat "$work/stderr.log")" ;;
    no-window) fail "the $what program showed no word window within 60 s" ;;
    *) fail "the $what program did not end with status 0 when asked to ($outcome)" ;;
  esac
}
