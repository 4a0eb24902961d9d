#!/usr/bin/env bash
# Builds the example installer: assembles the configuration folder OUT/glaven from
# examples/glaven plus the shell extension built by the test tree, makes its key pair, builds
# OUT/setup.exe from inside that folder, then lists and verifies the result.
# Usage: examples/build_example.sh [OUT]   (default: out/ at the top of the tree; needs a build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${GLAVEN_BUILD_DIR:-$top/build}"
out="$(mkdir -p "${1:-$top/out}" && cd "${1:-$top/out}" && pwd)"
config="$out/glaven"
pack="$build/bin/glaven-pack"

rm -rf "$config"
cp -r "$top/examples/glaven" "$config"
cp "$build/fixtures/com_server.dll" "$config/files/Q7MigrationExt.dll"
"$pack" keygen "$config"
(cd "$config" && "$pack" build . --output "$out/setup")
"$pack" list "$out/setup.exe"
"$pack" verify "$out/setup.exe" --public-key "$config"
