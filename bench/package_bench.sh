#!/usr/bin/env bash
# Packing and unpacking speed of glaven-pack next to tar, on the same files, paired.
#
#   bench/package_bench.sh [--runs N] [--sizes "1000 10000 100000"] [--no-big] [--keep] [WORK_FOLDER]
#
# Payloads: 1,000, 10,000 and 100,000 files of 4 KiB (--sizes picks), and one file of 1 GiB
# (left out with --no-big). For each: glaven-pack build (program part + package + signature)
# against tar -cf, and glaven-pack extract (enumerate the records and write each one out)
# against tar -xf. Each pair runs in turn (tar, glaven-pack, then glaven-pack, tar, ...) N times
# (default 7); printed are the median times, the median of the ratios of the pairs, and the
# largest peak resident memory. The payload, archives and outputs live in WORK_FOLDER (default:
# a new folder under $TMPDIR or /tmp), which is removed at the end unless --keep is given.
# glaven-pack comes from $GLAVEN_PACK, else build/bench/bin/glaven-pack, which is built first.
set -euo pipefail

runs=7
sizes="1000 10000 100000"
big=yes
keep=no
work=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --no-big) big=no; shift ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "package_bench.sh: unknown option $1" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/paired.sh"
pack=${GLAVEN_PACK:-}
if [ -z "$pack" ]; then
  cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLAVEN_GUI=OFF >/dev/null
  cmake --build "$here/build/bench" --target glaven-pack >/dev/null
  pack=$here/build/bench/bin/glaven-pack
fi

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/glaven-bench.XXXXXX")
else
  mkdir -p "$work"
fi
work=$(cd "$work" && pwd)
[ "$keep" = yes ] || trap 'rm -rf "$work"' EXIT
pair_init "$work"
export GLAVEN_MACHINE="$work/machine"

stub=$work/stub.exe
{ printf MZ; head -c 2097150 /dev/urandom; } >"$stub"  # the program part: a program's start and size

# A payload folder and the configuration folder that packs it: NAME, then the files.
make_config() {  # NAME
  mkdir -p "$work/config-$1"
  "$pack" keygen "$work/config-$1" --bits 512 >/dev/null
  {
    echo "FILE_PACK_SECTION"
    find "$work/$1" -type f | sort | while read -r f; do
      local sub=${f#"$work/$1"/}
      local folder=${sub%/*}
      [ "$folder" = "$sub" ] && folder= || folder="\\${folder//\//\\}"
      echo "$f | \$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7$folder | ${f##*/} | any |"
    done
  } >"$work/config-$1/Builder_glaven.txt"
}

sets=
for n in $sizes; do
  echo "preparing $n files of 4 KiB ..." >&2
  mkdir -p "$work/small$n"
  # 100 folders at most, as an installation has them
  per=$(( n < 100 ? n : n / 100 ))
  for d in $(seq 0 $(( (n + per - 1) / per - 1 ))); do
    mkdir -p "$work/small$n/d$d"
    head -c $(( per * 4096 )) /dev/urandom | (cd "$work/small$n/d$d" && split -b 4096 -a 4 -d - f)
  done
  make_config "small$n"
  sets="$sets small$n"
done
if [ "$big" = yes ]; then
  echo "preparing one file of 1 GiB ..." >&2
  mkdir -p "$work/big"
  head -c 1073741824 /dev/urandom >"$work/big/payload.bin"
  make_config big
  sets="$sets big"
fi
for set in $sets; do cat "$work/$set"/*/* "$work/$set"/* >/dev/null 2>&1 || true; done  # a warm cache

results=$work/results.txt
: >"$results"
echo "== $(pair_load)"
for set in $sets; do
  echo "measuring $set ..." >&2
  pair "$runs" "rm -f '$work/out/$set.tar'; mkdir -p '$work/out'" \
    "tar -cf '$work/out/$set.tar' -C '$work/$set' ." \
    "rm -f '$work/out/$set.exe'" \
    "'$pack' build '$work/config-$set' --output '$work/out/$set' --stub '$stub'"
  printf '%s\tpack\t%s\t%s\t%s\t%s\t%s\n' "$set" "$PAIR_A" "$PAIR_A_MIB" "$PAIR_B" "$PAIR_B_MIB" "$PAIR_RATIO" >>"$results"
  pair "$runs" "rm -rf '$work/t-$set' && mkdir '$work/t-$set'" \
    "tar -xf '$work/out/$set.tar' -C '$work/t-$set'" \
    "rm -rf '$work/x-$set'" \
    "'$pack' extract '$work/out/$set.exe' '$work/x-$set'"
  printf '%s\tunpack\t%s\t%s\t%s\t%s\t%s\n' "$set" "$PAIR_A" "$PAIR_A_MIB" "$PAIR_B" "$PAIR_B_MIB" "$PAIR_RATIO" >>"$results"
  # The extracted payload must equal the original.
  diff -r "$work/$set" "$work/x-$set/CSIDL_PROGRAM_FILES/Vorantis/Q7" >/dev/null ||
    { echo "the extracted $set differs from its payload" >&2; exit 1; }
  rm -rf "$work/t-$set" "$work/x-$set"
done

echo
echo "medians of $runs paired runs; ratio = median of glaven-pack / tar over the pairs"
printf '%-14s %-7s %9s %9s %9s %9s %8s\n' payload op "tar s" "tar MiB" "pack s" "pack MiB" ratio
while IFS="$(printf '\t')" read -r set op tar_s tar_mib pack_s pack_mib ratio; do
  case $set in big) label="1 GiB" ;; *) label="${set#small} x 4 KiB" ;; esac
  printf '%-14s %-7s %9.3f %9.1f %9.3f %9.1f %7.2fx\n' "$label" "$op" "$tar_s" "$tar_mib" "$pack_s" \
    "$pack_mib" "$ratio"
done <"$results"
