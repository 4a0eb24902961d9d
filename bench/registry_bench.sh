#!/usr/bin/env bash
# Listing a registry key with many subkeys: `reg query /s` and `reg export` of a key holding
# 2,000 and then 20,000 subkeys (one value each), imported into a fresh image. Prints the median
# wall time of RUNS runs of each and the ratio 20,000 / 2,000 (10 for a linear listing).
#
# Usage: bench/registry_bench.sh [RUNS]   (default 5; needs a build in build/ or $GLAVEN_BUILD_DIR)
# Work folder: $BENCH_DIR (default /tmp/glaven-registry-bench), removed at the end.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
runs="${1:-5}"
work="${BENCH_DIR:-/tmp/glaven-registry-bench}"
machine_tool="$build/bin/glaven-machine"
[ -x "$machine_tool" ] || { echo "missing $machine_tool: build first" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
export GLAVEN_MACHINE="$work/machine"
key='HKLM\SOFTWARE\Bench'

seconds() {  # COMMAND...: wall seconds of one run, output discarded
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

declare -A query export
for count in 2000 20000; do
  "$machine_tool" init --force >/dev/null
  awk -v n="$count" 'BEGIN {
    printf "Windows Registry Editor Version 5.00\r\n\r\n"
    for (i = 0; i < n; i++)
      printf "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\Key%05d]\r\n\"Number\"=dword:%08x\r\n\r\n", i, i
  }' >"$work/keys.reg"
  "$machine_tool" reg import "$work/keys.reg" >/dev/null
  q=() e=()
  for run in $(seq "$runs"); do
    q+=("$(seconds "$machine_tool" reg query "$key" /s)")
    e+=("$(seconds "$machine_tool" reg export "$key" "$work/out.reg" /y)")
  done
  query[$count]=$(printf '%s\n' "${q[@]}" | median)
  export[$count]=$(printf '%s\n' "${e[@]}" | median)
  lines=$("$machine_tool" reg query "$key" /s | grep -c '^HKEY_LOCAL_MACHINE')
  printf "  %6d subkeys: reg query /s %8.3f s   reg export %8.3f s   (%d keys listed; medians of %d)\n" \
    "$count" "${query[$count]}" "${export[$count]}" "$lines" "$runs"
done
printf "  20,000 / 2,000: reg query /s %.1fx   reg export %.1fx\n" \
  "$(echo "${query[20000]} / ${query[2000]}" | bc -l)" "$(echo "${export[20000]} / ${export[2000]}" | bc -l)"
rm -rf "$work"
