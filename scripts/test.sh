#!/usr/bin/env bash
# Builds everything and runs every test (unit, e2e, gui); other arguments go to ctest
# (-L unit), and GLAVEN_JOBS=N builds and tests N at a time. One line per phase, the tools' and
# the tests' output in build/test.log, then ctest's closing lines; -v shows everything here.
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
for arg in "$@"; do
  if [ "$arg" = "-v" ]; then GLAVEN_VERBOSE=1; else args+=("$arg"); fi
done
. scripts/phases.sh
phase_log_start test
bash scripts/build.sh
if [ "$GLAVEN_VERBOSE" = 1 ]; then
  cd build
  exec ctest --output-on-failure -j "${GLAVEN_JOBS:-$(nproc)}" "${args[@]}"
fi
echo "== Testing"
echo "== Testing" >>"$GLAVEN_LOG"
status=0
(cd build && ctest --output-on-failure -j "${GLAVEN_JOBS:-$(nproc)}" "${args[@]}") >>"$GLAVEN_LOG" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "Testing failed (exit code $status); the last 40 lines of $GLAVEN_LOG:"
  tail -n 40 "$GLAVEN_LOG"
  echo "(the whole output: $GLAVEN_LOG)"
  exit "$status"
fi
# ctest's closing lines: the count, the time by label, the total time.
sed -n '/tests passed, /,$p' "$GLAVEN_LOG"
