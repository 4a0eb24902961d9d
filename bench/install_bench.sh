#!/usr/bin/env bash
# A full silent installation (both passes) against tar -xf of the same files, run by run in
# turn (tar, installation, tar, ...) on a warm cache, for three payloads: 10,000 files of 16 KiB
# in 100 folders, 10,000 files of 4 KiB in 100 folders, and one file of 1 GiB. Prints the
# median wall time of each, the ratio of the medians, and the peak memory (the largest of the
# runs). Where strace is installed, one more run of each small payload under `strace -c -f`
# gives the system calls per payload file: the installation's calls less those of the same
# installation without the payload, divided by the files (tar's likewise, less an empty
# archive's). At the end, how much of the 1 GiB package the first pass reads when it skips the
# big record (the package out of the page cache).
#
# Usage: bench/install_bench.sh [RUNS]   (default 9; needs a build in build/ or $GLAVEN_BUILD_DIR)
# Work folder: $BENCH_DIR (default /tmp/glaven-install-bench), about 5 GiB while it runs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
runs="${1:-9}"
work="${BENCH_DIR:-/tmp/glaven-install-bench}"
export PATH="$build/bin:$PATH"
export GLAVEN_MACHINE="$work/machine"
product="$top/testing/fixtures/product"
log_path='C:\WINDOWS\Temp\ZentorInstallLog.txt'

for tool in glaven-pack glaven-machine GlavenSetup; do
  [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool: build first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "install_bench.sh: needs /usr/bin/time (package 'time')" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work"

# A configuration folder whose product is the data under payload/ plus what a full installation
# needs to succeed (filter installer, shell extension, the script with its registry section).
make_config() {  # NAME
  local config="$work/$1"
  mkdir -p "$config/files" "$config/payload"
  cp "$product/NDISInst.exe" "$product/q7clean_glaven.exe" "$config/files/"
  cp "$build/fixtures/com_server.dll" "$config/files/Q7MigrationExt.dll"
  glaven-pack keygen "$config" --bits 1024 >/dev/null
  {
    echo "FILE_PACK_SECTION"
    echo "files/q7clean_glaven.exe | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | q7clean_glaven.exe | any |"
    echo "files/Q7MigrationExt.dll | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | Q7MigrationExt.dll | any |"
    echo "files/NDISInst.exe | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp | NDISInst.exe | any |"
    (cd "$config" && find payload -type f | sort) | while read -r file; do
      local folder="${file%/*}"
      echo "$file | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\${folder//\//\\} | ${file##*/} | any |"
    done
    echo "Builder_glaven.txt | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\temp | Builder_glaven.txt | any |"
    echo "REGISTRY_SECTION"
    echo "SETVALUE | HKLM | SOFTWARE\\Vorantis\\Q7 | DWORD | Bench | 1 |"
  } >"$config/Builder_glaven.txt"
  (cd "$config" && glaven-pack build . --output "$work/$1-setup" >/dev/null)
  tar -cf "$work/$1.tar" -C "$config" payload
}

make_files() {  # NAME SIZE: 100 folders of 100 files
  local d
  for d in $(seq -w 0 99); do
    mkdir -p "$work/$1/payload/d$d"
    head -c $(($2 * 100)) /dev/urandom |
      split -b "$2" -a 2 -d --additional-suffix=.bin - "$work/$1/payload/d$d/f"
  done
}

echo "== Generating the data"
mkdir -p "$work/big/payload"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/big/payload/big.bin"
make_files many16 16384
make_files many4 4096
make_config big
make_config many16
make_config many4
make_config base  # the same installation without a payload
sync

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# One timed run: appends "seconds peak-KiB" to FILE.
timed() {  # FILE COMMAND...
  local out="$1"
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { echo "failed: $*"; cat "$work/stderr.txt"; exit 1; }
  cat "$work/time.txt" >>"$out"
}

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

echo "== Runs (medians of $runs, tar and installation in turn, warm cache)"
for name in many16 many4 big; do
  case $name in
    many16) label="10,000 files of 16 KiB in 100 folders" ;;
    many4) label="10,000 files of 4 KiB in 100 folders" ;;
    big) label="one file of 1 GiB" ;;
  esac
  : >"$work/tar.times"
  : >"$work/setup.times"
  for run in $(seq "$runs"); do
    rm -rf "$work/tar-out" && mkdir -p "$work/tar-out"
    timed "$work/tar.times" tar -xf "$work/$name.tar" -C "$work/tar-out"
    glaven-machine init --force >/dev/null
    timed "$work/setup.times" "$work/$name-setup.exe" -silent
    check_success
  done
  tar_s=$(awk '{ print $1 }' "$work/tar.times" | median)
  setup_s=$(awk '{ print $1 }' "$work/setup.times" | median)
  tar_mib=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$work/tar.times")
  setup_mib=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$work/setup.times")
  echo "-- $label"
  printf "  %-22s %8.3f s   %7.1f MiB peak\n" "tar -xf" "$tar_s" "$tar_mib"
  printf "  %-22s %8.3f s   %7.1f MiB peak   %.2fx tar\n" "GlavenSetup -silent" "$setup_s" \
    "$setup_mib" "$(echo "$setup_s / $tar_s" | bc -l)"

  if [ "$name" != big ] && command -v strace >/dev/null; then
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
echo "== The 1 GiB package out of the page cache"
glaven-machine init --force >/dev/null
blocked="$(glaven-machine path 'C:\Program Files\Vorantis\Q7\payload')"
mkdir -p "$(dirname "$blocked")" && echo "in the way" >"$blocked"
uncached_run "first pass, then stop"
glaven-machine init --force >/dev/null
uncached_run "both passes"

rm -rf "$work"
