#!/usr/bin/env bash
# Configures and builds the tree into build/ (set up first).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the compiler says is shown, not the progress of every step.
cmake --build build -j "$(nproc)" -- --quiet
