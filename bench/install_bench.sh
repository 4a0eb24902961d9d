#!/usr/bin/env bash
# A full silent installation (both passes) of two packages, against tar -xf of the same files
# in the same run: one file of 1 GiB, and 10,000 files of 16 KiB in 100 folders. Prints wall
# time and peak memory of each run, and how much of the package the first pass reads when it
# skips the 1 GiB record.
#
# Usage: bench/install_bench.sh [RUNS]   (default 3; needs a build in build/ or $GLAVEN_BUILD_DIR)
# Work folder: $BENCH_DIR (default /tmp/glaven-install-bench), about 5 GiB while it runs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
runs="${1:-3}"
work="${BENCH_DIR:-/tmp/glaven-install-bench}"
export PATH="$build/bin:$PATH"
export GLAVEN_MACHINE="$work/machine"
product="$top/testing/fixtures/product"

for tool in glaven-pack glaven-machine GlavenSetup; do
  [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool: build first" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"

# A configuration folder whose product is the data under payload/ plus what a full installation
# needs to succeed (filter installer, shell extension, the script with its registry section).
make_config() {  # NAME
  local config="$work/$1"
  mkdir -p "$config/files"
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

echo "== Generating the data"
mkdir -p "$work/big/payload"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/big/payload/big.bin"
mkdir -p "$work/many/payload"
for d in $(seq -w 0 99); do
  mkdir -p "$work/many/payload/d$d"
  for f in $(seq -w 0 99); do head -c 16384 /dev/urandom >"$work/many/payload/d$d/f$f.bin"; done
done
make_config big
make_config many
sync

measure() {  # LABEL COMMAND...: prints "LABEL  seconds  peak MiB"
  local label="$1"
  shift
  local stats="$work/time.txt"
  /usr/bin/time -f "%e %M" -o "$stats" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { echo "$label failed:"; cat "$work/stderr.txt"; return 1; }
  read -r seconds kib <"$stats"
  printf "  %-28s %7.2f s   %7.1f MiB peak\n" "$label" "$seconds" "$(echo "$kib / 1024" | bc -l)"
}

for name in big many; do
  case $name in
    big) echo "== 1 GiB in one file" ;;
    many) echo "== 10,000 files of 16 KiB" ;;
  esac
  for run in $(seq "$runs"); do
    rm -rf "$work/tar-out" && mkdir -p "$work/tar-out"
    measure "tar -xf (run $run)" tar -xf "$work/$name.tar" -C "$work/tar-out"
    glaven-machine init --force >/dev/null
    measure "GlavenSetup -silent (run $run)" "$work/$name-setup.exe" -silent
    grep -q "SETUP COMPLETED SUCCESSFULLY" "$(glaven-machine path 'C:\WINDOWS\Temp\ZentorInstallLog.txt')" ||
      { echo "the installation did not succeed"; exit 1; }
  done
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
