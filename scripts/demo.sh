#!/usr/bin/env bash
# The main job on the default machine image.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export PATH="$PWD/build/bin:$PATH"
glaven-machine info
