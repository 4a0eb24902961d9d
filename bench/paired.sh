# Paired timing for the benchmark scripts (sourced, bash). On a machine that others share, the
# load changes from one second to the next: two commands timed in separate series measure the
# load as much as the commands. Here the two run in turn, A B, then B A, and so on, and what is
# reported is the median of the ratios of each pair, next to the median times.
#
#   pair RUNS "PREPARE A" "COMMAND A" "PREPARE B" "COMMAND B"
#
# Each string is run by bash; PREPARE (not timed) readies the run, such as emptying an output
# folder. Sets PAIR_A and PAIR_B (median seconds), PAIR_RATIO (median of B / A over the pairs),
# PAIR_A_MIB and PAIR_B_MIB (the largest peak resident memory of any run). A failing command
# stops the script with its output. pair_init WORK_FOLDER comes first: the runs' notes go there.

[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package 'time')" >&2; exit 2; }
pair_init() { pair_work="$1/pair"; mkdir -p "$pair_work"; }

# Runs one command: appends "seconds KiB" to FILE.
pair_once() {  # FILE PREPARE COMMAND
  bash -c "$2" || { echo "failed to prepare: $2" >&2; exit 1; }
  sync
  local start end
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$pair_work/rss" bash -c "$3" >"$pair_work/out" 2>&1; then
    echo "failed: $3" >&2
    tail -n 20 "$pair_work/out" >&2
    exit 1
  fi
  end=$(date +%s%N)
  echo "$(( end - start )) $(tail -n 1 "$pair_work/rss")" >>"$1"
}

pair_median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4f", m }'; }

pair() {  # RUNS PREP_A CMD_A PREP_B CMD_B
  local runs=$1 i
  : >"$pair_work/a"
  : >"$pair_work/b"
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      pair_once "$pair_work/a" "$2" "$3"
      pair_once "$pair_work/b" "$4" "$5"
    else
      pair_once "$pair_work/b" "$4" "$5"
      pair_once "$pair_work/a" "$2" "$3"
    fi
  done
  PAIR_A=$(awk '{ print $1 / 1e9 }' "$pair_work/a" | pair_median)
  PAIR_B=$(awk '{ print $1 / 1e9 }' "$pair_work/b" | pair_median)
  PAIR_RATIO=$(paste -d ' ' "$pair_work/a" "$pair_work/b" | awk '{ print $3 / $1 }' | pair_median)
  PAIR_A_MIB=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$pair_work/a")
  PAIR_B_MIB=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$pair_work/b")
}

# The machine's load while a bench runs: the 1-minute load average and the cores.
pair_load() { echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"; }
