#!/usr/bin/env bash
# Runs a command on the current display under openbox, once openbox has
# finished starting: before that it may still be taking over the windows
# that are there and leave a new one alone.
# Usage (on a display): with_openbox.sh COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
scratch_dir work
openbox --startup "touch $(printf %q "$work/started")" >/dev/null 2>&1 &
wm_pid=$!
at_exit 'stop_process "$wm_pid"'
wait_for 20 test -e "$work/started" || { echo "openbox did not start" >&2; exit 1; }
"$@"
