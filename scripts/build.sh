#!/usr/bin/env bash
# Configures and builds the tree into build/ (set up first): one line per phase, the tools'
# output in build/build.log (-v: shown here).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = "-v" ] && GLAVEN_VERBOSE=1
. scripts/phases.sh
phase_log_start build
phase "Installing the Debian packages that are missing" bash scripts/setup.sh
phase "Configuring (build/)" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the compiler says is shown, not the progress of every step.
phase "Building" cmake --build build -j "${GLAVEN_JOBS:-$(nproc)}" -- --quiet
