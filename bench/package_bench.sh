#!/bin/sh
# Packing and unpacking speed of glaven-pack next to tar, on the same files in the same run.
#
#   bench/package_bench.sh [--runs N] [--keep] [WORK_FOLDER]
#
# Two payloads: one file of 1 GiB, and 10,000 files of 4 KiB. For each: glaven-pack build
# (program part + package + signature) against tar -cf, and glaven-pack extract (enumerate the
# records and write each one out) against tar -xf. Prints wall time (best of N runs, default 3)
# and peak resident memory. The payload, archives and outputs live in WORK_FOLDER (default: a
# new folder under $TMPDIR or /tmp), which is removed at the end unless --keep is given.
# glaven-pack comes from $GLAVEN_PACK, else build/bench/bin/glaven-pack, which is built first.
set -eu

runs=3
keep=no
work=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "package_bench.sh: unknown option $1" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done

here=$(cd "$(dirname "$0")/.." && pwd)
pack=${GLAVEN_PACK:-}
if [ -z "$pack" ]; then
  cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLAVEN_GUI=OFF >/dev/null
  cmake --build "$here/build/bench" --target glaven-pack >/dev/null
  pack=$here/build/bench/bin/glaven-pack
fi
[ -x /usr/bin/time ] || { echo "package_bench.sh: needs /usr/bin/time (package 'time')" >&2; exit 2; }

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/glaven-bench.XXXXXX")
else
  mkdir -p "$work"
fi
work=$(cd "$work" && pwd)
[ "$keep" = yes ] || trap 'rm -rf "$work"' EXIT
export GLAVEN_MACHINE="$work/machine"

# ---- payloads and configuration folders ----
echo "preparing payloads in $work ..." >&2
mkdir -p "$work/big" "$work/small" "$work/config-big" "$work/config-small" "$work/out"
head -c 1073741824 /dev/urandom >"$work/big/payload.bin"
head -c 40960000 /dev/urandom >"$work/small.blob"
(cd "$work/small" && split -b 4096 -a 4 -d "$work/small.blob" f)
rm "$work/small.blob"
"$pack" keygen "$work/config-big" --bits 512 >/dev/null
"$pack" keygen "$work/config-small" --bits 512 >/dev/null
{
  echo "FILE_PACK_SECTION"
  echo "$work/big/payload.bin | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | payload.bin | any |"
} >"$work/config-big/Builder_glaven.txt"
{
  echo "FILE_PACK_SECTION"
  for f in "$work"/small/f*; do
    echo "$f | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\data | ${f##*/} | any |"
  done
} >"$work/config-small/Builder_glaven.txt"
stub=$work/stub.exe
{ printf MZ; head -c 2097150 /dev/urandom; } >"$stub"  # the program part: a program's start and size
cat "$work"/big/* "$work"/small/* >/dev/null  # both tools start from a warm cache

# measure LABEL PREPARE COMMAND...: best wall time of $runs runs, and the peak RSS of that run.
# PREPARE (not timed) empties the output; sync makes each run start without dirty pages.
results=$work/results.txt
: >"$results"
measure() {
  label=$1 prepare=$2
  shift 2
  best_ms= best_kib=
  i=0
  while [ "$i" -lt "$runs" ]; do
    sh -c "$prepare"
    sync
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/time.txt" "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    kib=$(tail -n 1 "$work/time.txt")
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms best_kib=$kib; fi
    i=$((i + 1))
  done
  printf '%s\t%s\t%s\n' "$label" "$best_ms" "$best_kib" >>"$results"
}

for set in big small; do
  echo "measuring $set ..." >&2
  measure "$set pack glaven-pack build" "rm -f '$work/out/$set.exe'" \
    "$pack" build "$work/config-$set" --output "$work/out/$set" --stub "$stub"
  measure "$set pack tar -cf" "rm -f '$work/out/$set.tar'" \
    tar -cf "$work/out/$set.tar" -C "$work/$set" .
  measure "$set unpack glaven-pack extract" "rm -rf '$work/x-$set'" \
    "$pack" extract "$work/out/$set.exe" "$work/x-$set"
  measure "$set unpack tar -xf" "rm -rf '$work/t-$set' && mkdir '$work/t-$set'" \
    tar -xf "$work/out/$set.tar" -C "$work/t-$set"
done

# The extracted payloads must equal the originals.
cmp "$work/big/payload.bin" "$work/x-big/CSIDL_PROGRAM_FILES/Vorantis/Q7/payload.bin"
diff -r "$work/small" "$work/x-small/CSIDL_PROGRAM_FILES/Vorantis/Q7/data" >/dev/null

echo
printf '%-40s %10s %14s\n' "payload / operation / tool" "time (s)" "peak RSS (MiB)"
while IFS="$(printf '\t')" read -r label ms kib; do
  printf '%-40s %10s %14s\n' "$label" "$(awk "BEGIN{printf \"%.3f\", $ms/1000}")" \
    "$(awk "BEGIN{printf \"%.1f\", $kib/1024}")"
done <"$results"

echo
value() { awk -F '\t' -v l="$1" -v c="$2" '$1 == l { print $c }' "$results"; }
verdict() {
  if [ "$1" -le "$2" ]; then echo "holds"; else echo "does not hold"; fi
}
for set in big small; do
  echo "$set: packing at least as fast as tar -cf: $(verdict "$(value "$set pack glaven-pack build" 2)" "$(value "$set pack tar -cf" 2)")"
  echo "$set: extracting at least as fast as tar -xf: $(verdict "$(value "$set unpack glaven-pack extract" 2)" "$(value "$set unpack tar -xf" 2)")"
  for op in "pack glaven-pack build" "unpack glaven-pack extract"; do
    echo "$set: $op peak memory under 64 MiB: $(verdict "$(value "$set $op" 3)" 65535)"
  done
done
