#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each over its seed corpus in fuzz/corpus/ and then for SECONDS more
# (default 60), all targets at once. Exit 1 when any target finds something: the input that did
# it is kept in build-fuzz/findings/ (replay: build-fuzz/fuzz/TARGET FILE). Each target runs in
# FUZZ_JOBS processes (default 3).
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(package_fuzz builder_script_fuzz setup_script_fuzz reg_file_fuzz)
build="$top/build-fuzz"

bash "$top/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLAVEN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" -- --quiet

mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
  seeds="$top/fuzz/corpus/${t%_fuzz}"
  work="$build/corpus/${t%_fuzz}"   # new inputs land here, never in the tree
  mkdir -p "$work"
  "$build/fuzz/$t" -fork="${FUZZ_JOBS:-3}" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/findings/$t-" "$work" "$seeds" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -E '^#[0-9]+' "$build/$t.log" | tail -1)"
  else
    failed=1
    echo "$t: FOUND A FAULT (log: $build/$t.log)"
    grep -E 'ERROR|SUMMARY|package reader:|reg reader:|Test unit written|crash-' "$build/$t.log" | head -20
  fi
done
exit "$failed"
