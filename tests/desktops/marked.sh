# Ends what a desktop started by a test left running (services its bus
# started, helpers its shell spawned): every process that carries the
# test's mark in its environment, by its pid. Source it, then
#   mark_session     exports the mark, before the desktop starts
#   end_marked       ends the marked processes other than this shell's own
mark_session() { export LUMIVALE_TEST_SESSION="$$-$RANDOM"; }
end_marked() {
  [ -n "${LUMIVALE_TEST_SESSION:-}" ] || return 0
  local p self=$$ round
  for round in 1 2 3; do
    for p in /proc/[0-9]*; do
      p=${p#/proc/}
      [ "$p" != "$self" ] && [ "$p" != "$BASHPID" ] || continue
      tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "LUMIVALE_TEST_SESSION=$LUMIVALE_TEST_SESSION" || continue
      kill "$p" 2>/dev/null || true
    done
    sleep 0.2
  done
}
