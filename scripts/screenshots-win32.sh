#!/usr/bin/env bash
# Screenshots of GlavenSetup's Windows windows under Wine, for a person to look at beside the GTK
# ones of scripts/screenshots.sh: each program run in a fresh prefix (Windows XP, Managed=N) on an
# X server of its own and driven by keys and clicks. Writes into OUT (default
# build-win32/screenshots):
#   builder.png, builder_question.png, builder_save.png, builder_after_build.png,
#   builder_system_menu.png, builder_about.png   the package builder dialog and its windows
#   notice.png (the pre-setup notice, natively: Wine has no HTML engine here),
#   license.png, exit_question.png, accepted.png, summary.png, progress.png (taken while the
#   installation runs), done.png, restart.png    the wizard installing the example, by keys
# GLAVEN_WIN32_ARCH=i686 takes the 32-bit build (build-win32-i686/, in a WINEARCH=win32 prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
arch="${GLAVEN_WIN32_ARCH:-x86_64}"
case "$arch" in
  x86_64) build=build-win32 WINEARCH=win64 ;;
  i686) build=build-win32-i686 WINEARCH=win32 ;;
  *) echo "screenshots-win32.sh: GLAVEN_WIN32_ARCH is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac
export WINEARCH
# Before any prefix is made: a prefix made without the 32-bit loader cannot run 32-bit programs.
bash scripts/install_wine32.sh
GLAVEN_WIN32_ARCH="$arch" bash scripts/build-win32.sh
bin="$top/$build/bin"
fixtures="$top/$build/fixtures"
out="$(mkdir -p "${1:-$build/screenshots}" && cd "${1:-$build/screenshots}" && pwd)"
work="$top/$build/wine/screenshots"
mkdir -p "$work"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
source scripts/wine-windows.sh
# shellcheck source=win32_wizard_by_hand.sh
source scripts/win32_wizard_by_hand.sh

trap wine_finish EXIT
new_prefix() {  # new_prefix FOLDER: a fresh prefix, Wine drawing its own frames
  wine_new_prefix "$1"
  wine_unmanaged_windows
}
start_display

# ---- The package builder ----
new_prefix "$work/prefix-builder"
config="$work/builder-config"
rm -rf "$config"
cp -r examples/glaven "$config"
cp "$fixtures/product/NDISInst.exe" "$fixtures/product/q7clean_glaven.exe" "$config/files/"
cp "$fixtures/com_server.dll" "$config/files/Q7MigrationExt.dll"
(cd "$config" && wine "$bin/glaven-pack.exe" keygen . --bits 512 >/dev/null 2>&1)
builder_walk "$config" "$out"
wait "$walk_pid" || true

# ---- The wizard ----
new_prefix "$work/prefix-wizard"
# The example, with a filter installer that holds the run until the progress page is taken.
config="$work/wizard-config"
rm -rf "$config"
cp -r examples/glaven "$config"
cp "$fixtures/product/NDISInst_hold.exe" "$config/files/NDISInst.exe"
cp "$fixtures/product/q7clean_glaven.exe" "$config/files/q7clean_glaven.exe"
cp "$fixtures/com_server.dll" "$config/files/Q7MigrationExt.dll"
(cd "$config" && wine "$bin/glaven-pack.exe" keygen . --bits 512 >/dev/null 2>&1)
(cd "$config" && wine "$bin/glaven-pack.exe" build . --output ../setup >/dev/null 2>&1)
# No menu entries made from the shortcuts: Wine's helper would hold the programs open while the
# installation writes them.
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" GLAVEN_COMDLL_MARK="$work/registered.txt" \
  wizard_by_hand "$work/setup.exe" "$out" no
echo "exit code of the wizard: $(cat "$out/exit_code.txt")"

ls "$out"/*.png
