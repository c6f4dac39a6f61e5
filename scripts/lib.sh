# Shell helpers shared by the scripts and the X tests. Source it:
#   . "$(dirname "$0")/lib.sh"
# It sets an EXIT trap of its own: register clean-ups with at_exit instead
# of writing another trap. The general helpers are here; those of X displays
# (lib-x11.sh) and of Wine (lib-wine.sh) are sourced with them, at the end.

lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# build_program: installs what is missing and builds the Linux program,
# build/lumivale.
build_program() {
  "$lib_root/scripts/setup-deps"
  (cd "$lib_root" && cmake --preset linux >/dev/null && cmake --build --preset linux --target lumivale)
}

# at_exit COMMAND: evaluates COMMAND when the shell ends, the latest first.
# COMMAND is expanded then, so it may name variables that are not set yet.
lib_at_exit=()
at_exit() { lib_at_exit+=("$1"); }
lib_run_at_exit() {
  local i
  # The shell is ending: a clean-up that names a variable never set, or
  # fails, must not keep the others from running.
  set +eu
  for ((i = ${#lib_at_exit[@]} - 1; i >= 0; i--)); do
    eval "${lib_at_exit[i]}"
  done
}
trap lib_run_at_exit EXIT
# A script ended by set -e says where: otherwise a failed step deep in a
# long test script ends it without a word.
lib_on_error() {
  case $- in *e*) echo "${0##*/}: line $2: '$3' failed (exit $1)" >&2 ;; esac
}
set -o errtrace
trap 'lib_on_error "$?" "$LINENO" "$BASH_COMMAND"' ERR

# scratch_dir VAR: a new temporary folder in VAR, removed when the shell
# ends. (Not VAR=$(...): the clean-up must be registered in this shell.)
scratch_dir() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/lumivale.XXXXXX")
  at_exit "rm -rf $(printf %q "$dir")"
  printf -v "$1" %s "$dir"
}

# private_home DIR: a home of its own below DIR for what a desktop's
# programs keep (settings, caches, data) and a runtime folder, so nothing of
# theirs lands in the user's home.
private_home() {
  export HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" XDG_CACHE_HOME="$1/home/.cache"
  export XDG_DATA_HOME="$1/home/.local/share" XDG_RUNTIME_DIR="$1/runtime" NO_AT_BRIDGE=1
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# source_copy DEST PATH...: copies the source tree's PATHs (relative to its
# root, with the shell helpers they source) into DEST, readable by everyone:
# a script run as another user cannot enter a clone in a home of mode 0700
# or in /root.
source_copy() {
  local dest=$1 p
  shift
  for p in scripts/lib.sh scripts/lib-x11.sh scripts/lib-wine.sh "$@"; do
    mkdir -p "$dest/$(dirname "$p")"
    cp "$lib_root/$p" "$dest/$p"
  done
  chmod -R a+rX "$dest"
}

# stop_process PID: asks PID to end and reaps it; nothing when PID is empty
# or already gone.
stop_process() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds; fails once SECONDS have passed without success.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

. "$lib_root/scripts/lib-x11.sh"
. "$lib_root/scripts/lib-wine.sh"
