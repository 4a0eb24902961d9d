#!/usr/bin/env bash
# A full silent installation (both passes) against tar -xf of the same files, paired: the two
# run in turn (tar, installation, then installation, tar, ...) on a warm cache, for these
# payloads: 1,000, 10,000 and 100,000 files of 4 KiB (in at most 100 folders), 10,000 files of
# 16 KiB in 100 folders, and one file of 1 GiB. Prints the median wall time of each, the median
# of the ratios of the pairs, and the peak memory (the largest of the runs). Where strace is
# installed, one more run of each 10,000-file payload under `strace -c -f` gives the system
# calls per payload file: the installation's calls less those of the same installation without
# the payload, divided by the files (tar's likewise, less an empty archive's). At the end, how
# much of the 1 GiB package the first pass reads when it skips the big record (the package out
# of the page cache).
#
# Usage: bench/install_bench.sh [RUNS] [PAYLOADS]   (default 9 and "1000 10000 100000 many16 big":
# a number is that many files of 4 KiB, many16 the 16 KiB files, big the 1 GiB file; needs a build
# in build/ or $GLAVEN_BUILD_DIR)
# With BENCH_BEFORE=PROGRAM (a GlavenSetup of another build, such as main's), each payload is
# also packed with that program and the two installations are paired: before and after.
# Work folder: $BENCH_DIR (default /tmp/glaven-install-bench), about 6 GiB while it runs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
runs="${1:-9}"
payloads="${2:-1000 10000 100000 many16 big}"
before="${BENCH_BEFORE:-}"
work="${BENCH_DIR:-/tmp/glaven-install-bench}"
export PATH="$build/bin:$PATH"
export GLAVEN_MACHINE="$work/machine"
product="$top/testing/fixtures/product"
log_path='C:\WINDOWS\Temp\ZentorInstallLog.txt'
source "$top/bench/paired.sh"
source "$top/bench/bench_script.sh"

for tool in glaven-pack glaven-machine GlavenSetup; do
  [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool: build first" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
pair_init "$work"

# A configuration folder whose product is the data under payload/ plus what a full installation
# needs to succeed (filter installer, shell extension, the script with its registry section).
make_config() {  # NAME
  local config="$work/$1"
  mkdir -p "$config/payload"
  fill_bench_config "$config" "$product" "$build/fixtures/com_server.dll"
  (cd "$config" && glaven-pack build . --output "$work/$1-setup" >/dev/null)
  if [ -n "$before" ]; then
    (cd "$config" && glaven-pack build . --output "$work/$1-before-setup" --stub "$before" >/dev/null)
  fi
  tar -cf "$work/$1.tar" -C "$config" payload
}

make_files() {  # NAME SIZE COUNT: at most 100 folders, as many files in each
  local d per=$(( $3 < 100 ? $3 : $3 / 100 ))
  for d in $(seq -w 0 $(( $3 / per - 1 ))); do
    mkdir -p "$work/$1/payload/d$d"
    head -c $(($2 * per)) /dev/urandom |
      split -b "$2" -a 4 -d --additional-suffix=.bin - "$work/$1/payload/d$d/f"
  done
}

echo "== Generating the data"
names=
for payload in $payloads; do
  case $payload in
    big)
      mkdir -p "$work/big/payload"
      head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/big/payload/big.bin" ;;
    many16) make_files many16 16384 10000 ;;
    *) make_files "many4-$payload" 4096 "$payload"; payload="many4-$payload" ;;
  esac
  names="$names $payload"
done
for name in $names; do make_config "$name"; done
make_config base  # the same installation without a payload
sync

install_once() {  # NAME [COMMAND PREFIX...]: a fresh image, then the installation
  local name="$1"
  shift
  glaven-machine init --force >/dev/null
  "$@" "$work/$name-setup.exe" -silent
}

check_success() {
  grep -q "SETUP COMPLETED SUCCESSFULLY" "$(glaven-machine path "$log_path")" ||
    { echo "the installation did not succeed"; exit 1; }
}

# Total calls of a command under strace -c -f (all processes it starts included).
count_calls() {  # OUTPUT COMMAND...
  local out="$1"
  shift
  strace -c -f -o "$out" "$@" >/dev/null 2>&1 || true
}
calls_total() { awk '$NF == "total" { print $4 }' "$1"; }
# "name=calls/file" for the calls that grew most between BASE and RUN.
calls_detail() {  # BASE RUN FILES
  awk -v files="$3" '
    FNR == 1 { file++ }
    /^ *[0-9]/ && $NF != "total" { calls[file, $NF] = $4; names[$NF] = 1 }
    END {
      for (s in names) { d = calls[2, s] - calls[1, s]; if (d > 0) printf "%s %.2f\n", s, d / files }
    }' "$1" "$2" | sort -k2 -g -r | head -8 | awk '{ printf "%s%s=%s", (NR > 1 ? " " : ""), $1, $2 }'
}

echo "== Runs (medians of $runs paired runs, warm cache; $(pair_load))"
for name in $names; do
  case $name in
    many16) label="10,000 files of 16 KiB in 100 folders"; count=10000 ;;
    many4-*) count=${name#many4-}; label="$count files of 4 KiB" ;;
    big) label="one file of 1 GiB"; count=1 ;;
  esac
  pair "$runs" "rm -rf '$work/tar-out' && mkdir -p '$work/tar-out'" \
    "tar -xf '$work/$name.tar' -C '$work/tar-out'" \
    "glaven-machine init --force >/dev/null" \
    "'$work/$name-setup.exe' -silent && grep -q 'SETUP COMPLETED SUCCESSFULLY' \"\$(glaven-machine path '$log_path')\""
  echo "-- $label"
  printf "  %-22s %8.3f s   %7.1f MiB peak\n" "tar -xf" "$PAIR_A" "$PAIR_A_MIB"
  printf "  %-22s %8.3f s   %7.1f MiB peak   %.2fx tar (median of the pairs)\n" \
    "GlavenSetup -silent" "$PAIR_B" "$PAIR_B_MIB" "$PAIR_RATIO"
  if [ -n "$before" ]; then
    pair "$runs" "glaven-machine init --force >/dev/null" \
      "'$work/$name-before-setup.exe' -silent && grep -q 'SETUP COMPLETED SUCCESSFULLY' \"\$(glaven-machine path '$log_path')\"" \
      "glaven-machine init --force >/dev/null" \
      "'$work/$name-setup.exe' -silent && grep -q 'SETUP COMPLETED SUCCESSFULLY' \"\$(glaven-machine path '$log_path')\""
    printf "  %-22s %8.3f s   after %.3f s: %.2fx before (median of the pairs)\n" \
      "before (BENCH_BEFORE)" "$PAIR_A" "$PAIR_B" "$PAIR_RATIO"
  fi

  if [ "$count" -eq 10000 ] && command -v strace >/dev/null; then
    install_once base count_calls "$work/base.strace"
    install_once "$name" count_calls "$work/run.strace"
    check_success
    mkdir -p "$work/empty" && tar -cf "$work/empty.tar" -C "$work/empty" .
    rm -rf "$work/tar-out" && mkdir -p "$work/tar-out"
    count_calls "$work/tar-base.strace" tar -xf "$work/empty.tar" -C "$work/tar-out"
    rm -rf "$work/tar-out" && mkdir -p "$work/tar-out"
    count_calls "$work/tar-run.strace" tar -xf "$work/$name.tar" -C "$work/tar-out"
    printf "  system calls per file: GlavenSetup %.2f, tar %.2f\n" \
      "$(echo "($(calls_total "$work/run.strace") - $(calls_total "$work/base.strace")) / 10000" | bc -l)" \
      "$(echo "($(calls_total "$work/tar-run.strace") - $(calls_total "$work/tar-base.strace")) / 10000" | bc -l)"
    echo "    GlavenSetup: $(calls_detail "$work/base.strace" "$work/run.strace" 10000)"
    echo "    tar:         $(calls_detail "$work/tar-base.strace" "$work/tar-run.strace" 10000)"
  fi
done

# The first pass skips the 1 GiB record: with the package out of the page cache, a run that
# stops at the start of the second pass (the big file's folder is blocked) shows what the first
# pass read of the package; a whole installation from an uncached package is the comparison.
uncached_run() {  # LABEL
  dd if="$work/big-setup.exe" iflag=nocache count=0 status=none
  /usr/bin/time -f "%e %F %I" -o "$work/time.txt" "$work/big-setup.exe" -silent >/dev/null 2>&1 ||
    true
  # A failing run makes time write "Command exited with non-zero status 4" on a line of its own.
  read -r seconds faults blocks < <(tail -n 1 "$work/time.txt")
  printf "  %-28s %7.2f s   %7.1f MiB read from disk, %d major page faults\n" "$1" "$seconds" \
    "$(echo "$blocks * 512 / 1048576" | bc -l)" "$faults"
}
case " $payloads " in *" big "*) ;; *) rm -rf "$work"; exit 0 ;; esac
echo "== The 1 GiB package out of the page cache"
glaven-machine init --force >/dev/null
blocked="$(glaven-machine path 'C:\Program Files\Vorantis\Q7\payload')"
mkdir -p "$(dirname "$blocked")" && echo "in the way" >"$blocked"
uncached_run "first pass, then stop"
glaven-machine init --force >/dev/null
uncached_run "both passes"

rm -rf "$work"
