#!/usr/bin/env bash
# Listing a registry key with many subkeys: `reg query /s` and `reg export` of a key holding
# 2,000 and then 20,000 subkeys (one value each), imported into a fresh image, each paired with
# an `sqlite3` query that reads the same rows (every subkey's values, in order) from the image's
# database. Prints the medians of RUNS paired runs, the median ratio to the sqlite3 query, and
# the ratio 20,000 / 2,000 (10 for a linear listing).
#
# Usage: bench/registry_bench.sh [RUNS]   (default 9; needs a build in build/ or $GLAVEN_BUILD_DIR,
# and the sqlite3 program, package 'sqlite3')
# Work folder: $BENCH_DIR (default /tmp/glaven-registry-bench), removed at the end.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
runs="${1:-9}"
work="${BENCH_DIR:-/tmp/glaven-registry-bench}"
machine_tool="$build/bin/glaven-machine"
[ -x "$machine_tool" ] || { echo "missing $machine_tool: build first" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "registry_bench.sh: needs sqlite3 (package 'sqlite3')" >&2; exit 2; }
source "$top/bench/paired.sh"
rm -rf "$work"
mkdir -p "$work"
pair_init "$work"
export GLAVEN_MACHINE="$work/machine"
key='HKLM\SOFTWARE\Bench'

# The rows that the listing shows, straight from the database: the subkeys of the key in name
# order, each with its values in creation order.
cat >"$work/rows.sql" <<'EOF'
SELECT k.name, v.name, v.type, hex(v.data) FROM keys AS k JOIN "values" AS v ON v.key = k.id
 WHERE k.parent = (SELECT id FROM keys WHERE name_folded = 'BENCH' AND parent =
   (SELECT id FROM keys WHERE name_folded = 'SOFTWARE' AND parent = 3))
 ORDER BY k.name_folded, v.seq;
EOF
sql="sqlite3 -init '$work/rows.sql' '$work/machine/registry.db' .quit >/dev/null"

echo "== $(pair_load)"
declare -A query export
for count in 2000 20000; do
  "$machine_tool" init --force >/dev/null
  awk -v n="$count" 'BEGIN {
    printf "Windows Registry Editor Version 5.00\r\n\r\n"
    for (i = 0; i < n; i++)
      printf "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\Key%05d]\r\n\"Number\"=dword:%08x\r\n\r\n", i, i
  }' >"$work/keys.reg"
  "$machine_tool" reg import "$work/keys.reg" >/dev/null
  rows=$(bash -c "${sql%>/dev/null}" | wc -l)
  [ "$rows" -eq "$count" ] || { echo "the sqlite3 query gives $rows rows, not $count" >&2; exit 1; }

  pair "$runs" : "$sql" : "'$machine_tool' reg query '$key' /s >/dev/null"
  sql_s=$PAIR_A query[$count]=$PAIR_B query_ratio=$PAIR_RATIO
  pair "$runs" : "$sql" : "'$machine_tool' reg export '$key' '$work/out.reg' /y >/dev/null"
  export[$count]=$PAIR_B export_ratio=$PAIR_RATIO
  lines=$("$machine_tool" reg query "$key" /s | grep -c '^HKEY_LOCAL_MACHINE')
  printf "  %6d subkeys (%d listed): sqlite3 %.3f s   reg query /s %.3f s = %.1fx sqlite3   reg export %.3f s = %.1fx sqlite3\n" \
    "$count" "$lines" "$sql_s" "${query[$count]}" "$query_ratio" "${export[$count]}" "$export_ratio"
done
printf "  20,000 / 2,000: reg query /s %.1fx   reg export %.1fx   (medians of %d paired runs)\n" \
  "$(echo "${query[20000]} / ${query[2000]}" | bc -l)" "$(echo "${export[20000]} / ${export[2000]}" | bc -l)" "$runs"
rm -rf "$work"
