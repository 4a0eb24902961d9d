# One line per phase of a set-up script, the tools' own output in a log file under build/:
# sourced by build.sh, demo.sh and test.sh. GLAVEN_VERBOSE=1 (their -v) shows everything
# instead. A failed phase prints the log's last 40 lines and its path, and ends the script.
GLAVEN_VERBOSE=${GLAVEN_VERBOSE:-0}
export GLAVEN_VERBOSE

# Starts the log of this script ($1: its name) unless a calling script has one open already.
phase_log_start() {
  [ -n "${GLAVEN_LOG:-}" ] && return 0
  mkdir -p build
  GLAVEN_LOG="$PWD/build/$1.log"
  export GLAVEN_LOG
  : >"$GLAVEN_LOG"
  [ "$GLAVEN_VERBOSE" = 1 ] || echo "(the tools' output goes to $GLAVEN_LOG; -v shows it here)"
}

# phase WHAT COMMAND...: runs the command as the phase WHAT.
phase() {
  local what=$1 status=0
  shift
  if [ "$GLAVEN_VERBOSE" = 1 ]; then
    echo "== $what"
    "$@"
    return
  fi
  echo "== $what"
  echo "== $what" >>"$GLAVEN_LOG"
  "$@" >>"$GLAVEN_LOG" 2>&1 </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$what failed (exit code $status); the last 40 lines of $GLAVEN_LOG:"
    tail -n 40 "$GLAVEN_LOG"
    echo "(the whole output: $GLAVEN_LOG)"
    exit "$status"
  fi
}
