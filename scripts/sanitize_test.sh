#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the unit, end-to-end and window tests there (extra ctest arguments are passed on; GLAVEN_JOBS=N
# builds and tests N at a time). Any sanitizer report fails the run: a finding stops the program
# with an error status, and AddressSanitizer's reports, also from programs that a test starts,
# land in build-asan/sanitizer/ (g++'s UndefinedBehaviorSanitizer writes to standard error only,
# so a program that a test starts is caught by its status). Leaks that live inside the system's
# own libraries are suppressed by library in scripts/lsan-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${GLAVEN_JOBS:-$(nproc)}"
bash scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLAVEN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" -- --quiet
reports="$PWD/build-asan/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
(cd build-asan && ctest --output-on-failure -j "$jobs" -L 'unit|e2e|gui' "$@") || status=1
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do echo "== $f"; head -40 "$f"; done
  status=1
fi
exit "$status"
