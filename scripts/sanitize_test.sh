#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the unit and end-to-end tests there (extra ctest arguments are passed on). Any sanitizer report
# fails the run: a finding stops the program with an error status, and AddressSanitizer's reports,
# also from programs that a test starts, land in build-asan/sanitizer/ (g++'s UndefinedBehavior-
# Sanitizer writes to standard error only, so a program that a test starts is caught by its status).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLAVEN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)" -- --quiet
reports="$PWD/build-asan/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
(cd build-asan && ctest --output-on-failure -j "$(nproc)" -L 'unit|e2e' "$@") || status=1
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do echo "== $f"; head -40 "$f"; done
  status=1
fi
exit "$status"
