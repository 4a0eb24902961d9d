#!/usr/bin/env bash
# Screenshots of GlavenSetup's Windows windows under Wine, for a person to look at beside the GTK
# ones of scripts/screenshots.sh: each program run in a fresh prefix (Windows XP, Managed=N) on an
# X server of its own and driven by keys and clicks. Writes into OUT (default
# build-win32/screenshots):
#   builder.png, builder_question.png, builder_save.png, builder_after_build.png,
#   builder_system_menu.png, builder_about.png   the package builder dialog and its windows
#   license.png, exit_question.png, accepted.png, summary.png, progress.png (taken while the
#   installation runs), done.png, restart.png    the wizard installing the example, by keys
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/build-win32.sh
bin="$top/build-win32/bin"
fixtures="$top/build-win32/fixtures"
out="$(mkdir -p "${1:-build-win32/screenshots}" && cd "${1:-build-win32/screenshots}" && pwd)"
work="$top/build-win32/wine/screenshots"
mkdir -p "$work"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
source scripts/wine-windows.sh
# shellcheck source=win32_wizard_by_hand.sh
source scripts/win32_wizard_by_hand.sh

prefixes=()
finish() {
  for p in "${prefixes[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done
  stop_display
}
trap finish EXIT
new_prefix() {  # new_prefix FOLDER: a fresh Windows XP prefix, Wine drawing its own frames
  rm -rf "$1"
  mkdir -p "$1"
  prefixes+=("$1")
  export WINEPREFIX="$1"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine' /v Version /d winxp /f >/dev/null 2>&1
  wine_unmanaged_windows
}
# shoot WINDOW FILE: once two shots in a row are the same (the window has painted).
shoot() {
  local previous="" current i
  for i in $(seq 40); do
    import -window "$1" "$2.tmp.png" 2>/dev/null || { sleep 0.25; continue; }
    current="$(convert "$2.tmp.png" rgba:- | md5sum)"
    [ "$current" == "$previous" ] && break
    previous="$current"
    sleep 0.25
  done
  mv "$2.tmp.png" "$2"
}
# shoot_around WINDOW FILE: the screen around a window, for what opens beside it (a menu).
shoot_around() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  shoot root "$2.root.png"
  convert "$2.root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  rm -f "$2.root.png"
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
(cd "$config" && exec wine "$bin/GlavenSetup.exe" >/dev/null 2>&1) &
builder_pid=$!
builder_click() { click_units "$1" 420 268 "$2" "$3"; }
dialog="$(wait_window 'Glaven Setup')"
shoot "$dialog" "$out/builder.png"
builder_click "$dialog" 381 168  # Build
box="$(wait_window GlavenSetup)"
shoot "$box" "$out/builder_question.png"
xdotool key n
chooser="$(wait_window 'Save As')"
xdotool type --delay 20 built
shoot "$chooser" "$out/builder_save.png"
xdotool key Return
wait_file "$config/built.exe"
shoot "$dialog" "$out/builder_after_build.png"
wait_focus "$dialog"
xdotool key alt+space
shoot_around "$dialog" "$out/builder_system_menu.png"
xdotool key Up Return
about="$(wait_window 'About ZentorSetup')"
shoot "$about" "$out/builder_about.png"
xdotool key Return
wait_gone "$about"
builder_click "$dialog" 334 255  # OK
wait "$builder_pid" || true

# ---- The wizard ----
new_prefix "$work/prefix-wizard"
aliases='HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'
wine reg add "$aliases" /v lsass /t REG_MULTI_SZ /d 'netlogon\0lsarpc\0samr\0protected_storage' /f >/dev/null 2>&1
wine reg add "$aliases" /v ntsvcs /t REG_MULTI_SZ /d 'eventlog\0scerpc\0svcctl' /f >/dev/null 2>&1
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
