#!/usr/bin/env bash
# Builds the Windows programs and runs them under Wine in fresh prefixes: per build, the
# programs' import tables and size, the unit and window tests as Windows programs, then the
# example installer built by the Windows glaven-pack and installed silently, by the wizard and
# from the builder dialog (the parts in scripts/win32/, run by scripts/win32/suite.sh).
# Needs the Linux glaven-pack too (build/, made when missing) for the checks across the sides.
# GLAVEN_WIN32_ARCHS chooses the builds (default "x86_64 i686": the 64-bit build in a 64-bit
# prefix, the 32-bit one in a WINEARCH=win32 prefix shaped like XP); with both, their silent
# installations must leave the same state. GLAVEN_JOBS=N builds N at a time, and with N of 2
# or more the builds' suites run side by side (each in its own prefixes and X servers).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${GLAVEN_JOBS:-$(nproc)}"
export GLAVEN_JOBS="$jobs"
[ -x build/bin/glaven-pack ] || bash scripts/build.sh
archs="${GLAVEN_WIN32_ARCHS:-x86_64 i686}"
# Before any prefix is made: a prefix made without the 32-bit loader cannot run 32-bit programs.
bash scripts/install_wine32.sh
for arch in $archs; do GLAVEN_WIN32_ARCH="$arch" bash scripts/build-win32.sh; done

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
# Each suite leaves what its silent installation left in $GLAVEN_WIN32_STATES/ARCH.txt.
export GLAVEN_WIN32_STATES="$results/states"
mkdir -p "$GLAVEN_WIN32_STATES"
status=0
run_suite() {  # run_suite ARCH: its output in $results/ARCH.txt, its exit code in ARCH.rc
  local rc=0
  bash scripts/win32/suite.sh "$1" >"$results/$1.txt" 2>&1 || rc=$?
  echo "$rc" >"$results/$1.rc"
}
if [ "$jobs" -ge 2 ]; then
  pids=()
  for arch in $archs; do run_suite "$arch" & pids+=($!); done
  wait "${pids[@]}"
  for arch in $archs; do cat "$results/$arch.txt"; done
else
  for arch in $archs; do run_suite "$arch"; cat "$results/$arch.txt"; done
fi
summaries=()
for arch in $archs; do
  [ "$(cat "$results/$arch.rc")" == 0 ] || status=1
  summaries+=("$(tail -n 1 "$results/$arch.txt")")
done

# The builds against each other: files (bytes), registry values, shortcuts and log rows.
passed=0
failed=0
first=""
for arch in $archs; do
  [ -n "$first" ] || { first="$arch"; continue; }
  if [ -s "$GLAVEN_WIN32_STATES/$first.txt" ] &&
    diff -u "$GLAVEN_WIN32_STATES/$first.txt" "$GLAVEN_WIN32_STATES/$arch.txt"; then
    passed=$((passed + 1))
  else
    echo "FAIL: the $arch silent installation leaves what the $first one leaves"
    failed=$((failed + 1))
    status=1
  fi
done
[ -z "$first" ] || [ "$first" == "${archs##* }" ] ||
  summaries+=("win32 across builds: $passed passed, $failed failed")
printf '%s\n' "${summaries[@]}"
exit "$status"
