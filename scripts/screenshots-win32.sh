#!/usr/bin/env bash
# Screenshots of the Windows wizard, for a person to look at: the example installer run under
# Wine in a fresh prefix (Windows XP, Managed=N) on an X server of its own, driven by keys
# (scripts/win32_wizard_by_hand.sh). Writes license.png, exit_question.png, accepted.png,
# summary.png, progress.png (taken while the installation runs), done.png and restart.png into
# OUT (default build-win32/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/build-win32.sh
out="$(mkdir -p "${1:-build-win32/screenshots}" && cd "${1:-build-win32/screenshots}" && pwd)"
bin="$top/build-win32/bin"
fixtures="$top/build-win32/fixtures"
work="$top/build-win32/wine/screenshots"
# shellcheck source=win32_wizard_by_hand.sh
source scripts/win32_wizard_by_hand.sh

export WINEDEBUG=-all
# No downloads of the .NET and HTML engines; no menu entries made from the shortcuts (Wine's
# helper would hold the programs open while the installation writes them).
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEPREFIX="$work/prefix"
rm -rf "$work"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true; stop_x_server' EXIT
# Wine's desktop keeps the display it was started with: the X server comes first.
start_x_server
wineserver -p
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine' /v Version /d winxp /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
aliases='HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'
wine reg add "$aliases" /v lsass /t REG_MULTI_SZ /d 'netlogon\0lsarpc\0samr\0protected_storage' /f >/dev/null 2>&1
wine reg add "$aliases" /v ntsvcs /t REG_MULTI_SZ /d 'eventlog\0scerpc\0svcctl' /f >/dev/null 2>&1

# The example, with a filter installer that holds the run until the progress page is taken.
config="$work/config"
cp -r examples/glaven "$config"
cp "$fixtures/product/NDISInst_hold.exe" "$config/files/NDISInst.exe"
cp "$fixtures/product/q7clean_glaven.exe" "$config/files/q7clean_glaven.exe"
cp "$fixtures/com_server.dll" "$config/files/Q7MigrationExt.dll"
wine "$bin/glaven-pack.exe" keygen "$config" --bits 512 >/dev/null 2>&1
(cd "$config" && wine "$bin/glaven-pack.exe" build . --output ../setup >/dev/null 2>&1)

export GLAVEN_COMDLL_MARK="$work/registered.txt"
wizard_by_hand "$work/setup.exe" "$out" no
echo "exit code of the installer: $(cat "$out/exit_code.txt")"
ls "$out"/*.png
