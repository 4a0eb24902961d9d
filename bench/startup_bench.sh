#!/usr/bin/env bash
# The fixed cost of a run: a silent installation of one file of 4 KiB (both passes, the
# stand-in product programs included) and the usage text (/?), as wall time and CPU time (the
# process and the programs it starts, from perf stat's task-clock). With BENCH_BEFORE=PROGRAM (a
# GlavenSetup of another build, such as main's) the same installer is also made with that
# program and the two run in turn, before then after, after then before, and so on; each figure
# is the median over the rounds.
#
# Usage: bench/startup_bench.sh [ROUNDS]   (default 31; needs a build in build/ or
# $GLAVEN_BUILD_DIR, and perf)
# Work folder: $BENCH_DIR (default /tmp/glaven-startup-bench).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
rounds="${1:-31}"
before="${BENCH_BEFORE:-}"
work="${BENCH_DIR:-/tmp/glaven-startup-bench}"
export PATH="$build/bin:$PATH"
export GLAVEN_MACHINE="$work/machine"
product="$top/testing/fixtures/product"
log_path='C:\WINDOWS\Temp\ZentorInstallLog.txt'
source "$top/bench/paired.sh"
source "$top/bench/bench_script.sh"
command -v perf >/dev/null || { echo "needs perf (package linux-perf)" >&2; exit 2; }
rm -rf "$work"
config="$work/config"
mkdir -p "$config/payload"
head -c 4096 /dev/urandom >"$config/payload/one.bin"
fill_bench_config "$config" "$product" "$build/fixtures/com_server.dll"
sides="after"
(cd "$config" && glaven-pack build . --output "$work/after-setup" >/dev/null)
if [ -n "$before" ]; then
  sides="before after"
  (cd "$config" && glaven-pack build . --output "$work/before-setup" --stub "$before" >/dev/null)
fi

# Appends "wall-ms cpu-ms" of one run to FILE.
measure() {  # FILE COMMAND...
  local file="$1"
  shift
  perf stat -x, -e task-clock,duration_time -o "$work/stat" "$@" >"$work/out" 2>&1 ||
    { echo "failed: $*" >&2; tail -n 20 "$work/out" >&2; exit 1; }
  awk -F, '$3 == "task-clock" { cpu = $1 } $3 == "duration_time" { wall = $1 / 1e6 }
    END { print wall, cpu }' "$work/stat" >>"$file"
}

one_round() {  # SIDE
  glaven-machine init --force >/dev/null
  measure "$work/$1.install" "$work/$1-setup.exe" -silent
  grep -q "SETUP COMPLETED SUCCESSFULLY" "$(glaven-machine path "$log_path")" ||
    { echo "$1: the installation did not succeed" >&2; exit 1; }
  measure "$work/$1.usage" "$work/$1-setup.exe" '/?'
}

column_median() { awk -v c="$1" '{ print $c }' "$2" | pair_median; }

echo "== $rounds rounds, $(pair_load)"
for side in $sides; do : >"$work/$side.install"; : >"$work/$side.usage"; done
for i in $(seq "$rounds"); do
  if [ $((i % 2)) -eq 1 ]; then order="$sides"; else order="$(echo "$sides" | tr ' ' '\n' | tac)"; fi
  for side in $order; do one_round "$side"; done
done
echo "== Medians, ms (wall / CPU), $(pair_load)"
printf "  %-8s %-28s %s\n" "" "silent install of one file" "usage (/?)"
for side in $sides; do
  printf "  %-8s %7.1f / %-18.1f %7.1f / %.1f\n" "$side" \
    "$(column_median 1 "$work/$side.install")" "$(column_median 2 "$work/$side.install")" \
    "$(column_median 1 "$work/$side.usage")" "$(column_median 2 "$work/$side.usage")"
done
ls -l "$work"/*-setup.exe | awk '{ printf "  %s: %d bytes\n", $NF, $5 }'
