#!/usr/bin/env bash
# Builds the Windows programs and runs them under Wine in fresh prefixes inside build-win32/:
# the unit tests that need no machine image, the Win32 platform tests, then the example
# installer built by the Windows glaven-pack and installed with setup.exe -silent.
# Needs the Linux glaven-pack too (build/, made when missing) for the checks across the sides.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/build-win32.sh
[ -x build/bin/glaven-pack ] || bash scripts/build.sh
# The 32-bit programs, the shipping form for XP, are built too (not run), for the check of
# their import tables below.
bash scripts/install_packages.sh g++-mingw-w64-i686-posix binutils-mingw-w64-i686
cmake -S . -B build-win32-i686 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
cmake --build build-win32-i686 --target GlavenSetup glaven-pack -- --quiet

bin="$top/build-win32/bin"
fixtures="$top/build-win32/fixtures"
work="$top/build-win32/wine"
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all
# No downloads of the .NET and HTML engines while a prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="

source scripts/wine-windows.sh
trap wine_finish EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

# What Windows answers, without the carriage returns.
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
query() {  # retried: a program started while the prefix restarts is ended with the others
  local out i
  for i in 1 2 3 4 5; do
    if out="$(wine reg query "$@" 2>/dev/null)"; then
      tr -d '\r' <<<"$out"
      return 0
    fi
    sleep 0.5
  done
  return 1
}
# The installer's restart goes on after it exits: wait until programs run undisturbed again.
settle() {
  local ready=0 i
  for i in $(seq 60); do
    if [ "$(win cmd /c echo ready)" == ready ]; then ready=$((ready + 1)); else ready=0; fi
    [ "$ready" -ge 3 ] && return 0
    sleep 0.5
  done
  return 1
}
has() { grep -qF -- "$2" <<<"$1"; }
# The row that starts a run in the log: version, mode, and the command line ending as given.
row_of_run() {  # ROW MODE COMMAND_LINE_END
  [[ "$1" == "=== GlavenSetup 1.05.1025: $2; command line: "* && "$1" == *"$3" ]]
}
lacks() { ! grep -qF -- "$2" <<<"$1"; }
same() { [ "$1" == "$2" ]; }
# The verdict of glaven-pack verify is its last line, after the code signature's row.
signature_valid() { same "$(tail -n 1 <<<"$1")" "signature: valid"; }
# run_setup FOLDER OUT ARG...: FOLDER's setup.exe with ARGs, all it prints in OUT, its exit code
# in $code.
run_setup() {
  local folder="$1" out="$2"
  shift 2
  code=0
  (cd "$folder" && wine setup.exe "$@" >"$out" 2>&1) || code=$?
}
# run_test_exe TEST.exe: a test program, its output shown when it fails.
run_test_exe() {
  local name
  name="$(basename "$1" .exe)"
  wine "$1" --gtest_brief=1 >"$work/$name.txt" 2>&1 && return
  tail -40 "$work/$name.txt"
  return 1
}

wine_new_prefix "$work/prefix"
# Asked before the installer's restart, which the next command could meet halfway.
appdata="$(win cmd /c 'echo %APPDATA%')"
check "the user's application data folder is known" test -n "$appdata"

# ---- The programs start on XP: nothing imported that its kernel32 lacks ----
xp_imports() {  # the toolchain's thread library would import GetTickCount64 (Vista and later)
  ! x86_64-w64-mingw32-objdump -p "$1" | grep -qw GetTickCount64
}
for program in GlavenSetup.exe glaven-pack.exe; do
  check "$program imports nothing that XP lacks" xp_imports "$bin/$program"
done
# Every import of every shipped program, of both architectures, is one that Windows XP SP2 exports (scripts/win32-xp-imports.txt, checked by hand entry by
# entry). A new import is added there once its documentation says XP has it.
imports_of() {  # "dll!function" per line, the dll in lower case; by ordinal: "dll!#n"
  x86_64-w64-mingw32-objdump -p "$1" | awk '
    /DLL Name:/ { dll = tolower($3); next }
    /^$/ { dll = "" }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll "!" (NF >= 3 ? $3 : "#" $2) }'
}
known_to_xp() {  # known_to_xp PROGRAM: prints what the list lacks
  local unknown
  unknown="$(imports_of "$1" | sort -u | comm -23 - <(grep -v '^#' scripts/win32-xp-imports.txt | sort -u))"
  [ -z "$unknown" ] && return 0
  echo "$1 imports what the XP list lacks:" $unknown
  return 1
}
for program in "$bin/GlavenSetup.exe" "$bin/glaven-pack.exe" \
  "$top"/build-win32-i686/bin/{GlavenSetup,glaven-pack}.exe; do
  check "${program#"$top"/} imports only what XP SP2 exports" known_to_xp "$program"
done
# Every installer carries a copy of the program: with its windows it stays small.
under_2_mib() { [ "$(stat -c %s "$1")" -lt $((2 << 20)) ]; }
for program in "$bin/GlavenSetup.exe" "$top/build-win32-i686/bin/GlavenSetup.exe"; do
  check "${program#"$top"/} is a windows program" \
    has "$(x86_64-w64-mingw32-objdump -p "$program" | grep -E '^Subsystem')" "(Windows GUI)"
  check "${program#"$top"/} is stripped and under 2 MiB" under_2_mib "$program"
done
# Version 6 of the common controls comes through the manifest resource (1, RT_MANIFEST).
manifest_of() {
  x86_64-w64-mingw32-windres --input "$1" --output "$work/resources_of_program.rc" 2>/dev/null &&
    grep -A3 -E '^1 24 ' "$work/resources_of_program.rc" | grep -q . &&
    grep -q 'Microsoft.Windows.Common-Controls' "$work/resources_of_program.rc"
}
check "GlavenSetup.exe carries the manifest of the version 6 common controls" \
  manifest_of "$bin/GlavenSetup.exe"

# ---- Unit and platform tests ----
for test in "$bin"/*_test.exe; do
  name="$(basename "$test" .exe)"
  case "$name" in *_gui_test) continue ;; esac  # windows: run below, in a prefix of their own
  check "$name" run_test_exe "$test"
done

# ---- The views' windows, in-process, driven by control id ----
# Wine's null display driver: real dialogs and controls, no X server.
gui_prefix="$work/prefix-gui"
wine_new_prefix "$gui_prefix"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop process of the boot holds the driver it found: start the prefix again.
wine_restart_server
for test in "$bin"/*_gui_test.exe; do
  [ -e "$test" ] || continue
  check "$(basename "$test" .exe)" run_test_exe "$test"
done
wine_use_prefix "$work/prefix"

# ---- The signature across the sides ----
e2e="$work/e2e"
rm -rf "$e2e"
mkdir -p "$e2e"
cp "$fixtures/product/q7clean_glaven.exe" "$e2e/signed_linux.exe"
cp "$fixtures/product/q7clean_glaven.exe" "$e2e/signed_windows.exe"
keys="$top/testing/fixtures/data/signature"
build/bin/glaven-pack sign "$e2e/signed_linux.exe" --key-folder "$keys" >/dev/null
wine "$bin/glaven-pack.exe" sign "$e2e/signed_windows.exe" --key-folder "$keys" >/dev/null 2>&1
check "a program signed on each side has the same bytes" cmp -s "$e2e/signed_linux.exe" "$e2e/signed_windows.exe"

# ---- The example installer, built by the Windows glaven-pack ----
# $1: folder, $2: filter installer stand-in.
prepare_config() {
  rm -rf "$1"
  cp -r examples/glaven "$1"
  cp "$fixtures/product/$2" "$1/files/NDISInst.exe"
  cp "$fixtures/product/q7clean_glaven.exe" "$1/files/q7clean_glaven.exe"
  cp "$fixtures/com_server.dll" "$1/files/Q7MigrationExt.dll"
  wine "$bin/glaven-pack.exe" keygen "$1" --bits 512 >/dev/null 2>&1
  (cd "$1" && wine "$bin/glaven-pack.exe" build . --output ../setup >/dev/null 2>&1)
}
prepare_config "$e2e/config" NDISInst.exe
check "the Windows glaven-pack builds setup.exe" test -s "$e2e/setup.exe"
check "the Linux glaven-pack verifies it" \
  signature_valid "$(build/bin/glaven-pack verify "$e2e/setup.exe" --public-key "$e2e/config" 2>&1 || true)"

# A move left for the next start: the installer's restart must carry it out.
echo pending >"$drive_c/glaven_pending.txt"
wine "$bin/delayed_move.exe" 'C:\glaven_pending.txt' '' >/dev/null 2>&1
session='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager'
check "the delayed deletion is recorded in Windows' form" \
  has "$(query "$session" /v PendingFileRenameOperations)" '\??\C:\glaven_pending.txt'

GLAVEN_COMDLL_MARK="$e2e/registered.txt" run_setup "$e2e" "$e2e/setup_out.txt" -silent
check "setup.exe -silent exits with 0" same "$code" 0
check "the prefix is back after the restart" settle

install='C:\Program Files\Vorantis\Q7'
scripts="$appdata\\VorantisInstaller\\"
expected=("Extracting package content")
for f in Q7Admin.exe public_key GdiPlus.dll; do expected+=("Extracted file \"$install\\$f\""); done
expected+=("Extracting package finished" "Creating registry keys" "Creating registry finished"
  "Creating shortcuts" "Creating shortcuts done" "Extracting package content")
for f in GlavenUI.exe public_key GdiPlus.dll Q7Clean.exe 'glaven_tutorial\GlavenTutorial.exe' \
  q7clean_glaven.exe Q7MigrationExt.dll 'temp\NDISInst.exe' 'temp\NETIP.INF' 'temp\NETIP_M.INF' \
  'temp\TarQ7IpFlt.sys' 'temp\Builder_glaven.txt'; do
  expected+=("Extracted file \"$install\\$f\"")
done
expected+=("Extracted file \"${scripts}Installer_54C18934-C553-4d7b-A630-D2CE60035D2B\""
  "Extracted file \"${scripts}Rollback_54C18934-C553-4d7b-A630-D2CE60035D2B\""
  "Extracting package finished" "Create Npfs aliases" "Creating aliases succeeded"
  "Creating registry keys" "Creating registry finished" "Creating shortcuts"
  "Creating shortcuts done" "Setup completed without errors"
  "*** Glaven SETUP COMPLETED SUCCESSFULLY ***")
log="$drive_c/windows/temp/ZentorInstallLog.txt"
printf '%s\n' "${expected[@]}" >"$e2e/expected_log.txt"
tr -d '\r' <"$log" >"$e2e/log.txt" 2>/dev/null || true
# The run's own first row, then the rows compared from there on.
first_row="$(head -n 1 "$e2e/log.txt")"
check "the log starts with the run's own row" \
  row_of_run "$first_row" "fresh installation" 'setup.exe -silent'
check "the log has the lines of the Linux run, in order" \
  diff -u "$e2e/expected_log.txt" <(tail -n +2 "$e2e/log.txt")

program_files="$drive_c/Program Files/Vorantis/Q7"
for f in GlavenUI.exe Q7Admin.exe public_key GdiPlus.dll Q7Clean.exe \
  glaven_tutorial/GlavenTutorial.exe q7clean_glaven.exe Q7MigrationExt.dll temp/NDISInst.exe; do
  check "installed: $f" test -f "$program_files/$f"
done
check "the product file is carried byte for byte" \
  cmp -s "$program_files/GlavenUI.exe" examples/glaven/files/GlavenUI.exe
for f in NETIP.INF NETIP_M.INF TarQ7IpFlt.sys Builder_glaven.txt; do
  check "the filter step took temp/$f along" test ! -e "$program_files/temp/$f"
done
check "the filter installer ran" \
  has "$(query 'HKLM\Software\Vorantis\Q7\Setup')" "NDISSetup    REG_DWORD    0x1"
q7="$(query 'HKLM\SOFTWARE\Vorantis\Q7')"
check "InstallDir" has "$q7" "InstallDir    REG_SZ    C:\\Program Files\\Vorantis\\Q7"
check "Levels" has "$q7" "Levels    REG_DWORD    0x3"
check "Signature" has "$q7" "Signature    REG_BINARY    60EA0000"
check "ImagePath" has "$(query 'HKLM\SYSTEM\CurrentControlSet\Services\TarQ7')" \
  "ImagePath    REG_SZ    C:\\windows\\system32\\drivers\\TarQ7.sys"
check "Language" has "$(query 'HKCU\Software\Vorantis\Q7')" "Language    REG_SZ    English"
# The twins as on the Linux machine image: one per original value, none of a twin.
aliases="$(query 'HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases' | grep REG_MULTI_SZ)"
check "the alias twins are those of the machine image" same "$aliases" "$(cat <<'EOF'
    lsass    REG_MULTI_SZ    netlogon\0lsarpc\0samr\0protected_storage
    lsass_VE1    REG_MULTI_SZ    netlogon_VE1\0lsarpc_VE1\0samr_VE1\0protected_storage_VE1
    ntsvcs    REG_MULTI_SZ    eventlog\0scerpc\0svcctl
    ntsvcs_VE1    REG_MULTI_SZ    eventlog_VE1\0scerpc_VE1\0svcctl_VE1
EOF
)"
check "the shell extension registered once" same "$(cat "$e2e/registered.txt" 2>/dev/null)" DllRegisterServer
check "the cleanup program did not run" test ! -e "$drive_c/q7clean_ran.txt"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorantis/Glaven"
check "shortcut Glaven Admin" \
  has "$(lnkinfo "$menu/Glaven Admin.lnk" 2>&1)" "$install\\GlavenUI.exe"
check "shortcut Glaven Tutorial" \
  has "$(lnkinfo "$menu/Glaven Tutorial.lnk" 2>&1)" "$install\\glaven_tutorial\\GlavenTutorial.exe"
check "the restart carried out the pending operations" test ! -e "$drive_c/glaven_pending.txt"
check "no pending operation is left" \
  lacks "$(query "$session" 2>&1)" PendingFileRenameOperations

# ---- The example installer code-signed after it was built (the release order) ----
# A throwaway certificate made here; the signed installer must install what the unsigned one did.
signed="$work/e2e-signed"
rm -rf "$signed"
mkdir -p "$signed"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Glaven-test \
  -keyout "$signed/code.key" -out "$signed/code.crt" 2>/dev/null
osslsigncode sign -certs "$signed/code.crt" -key "$signed/code.key" -n "Glaven Setup" \
  -in "$e2e/setup.exe" -out "$signed/setup.exe" >/dev/null 2>&1 || true
check "osslsigncode signs the installer" test -s "$signed/setup.exe"
check "osslsigncode verify accepts it" \
  osslsigncode verify -CAfile "$signed/code.crt" "$signed/setup.exe" >/dev/null 2>&1
without_code_signature() { grep -v '^code signature: '; }
unsigned_list="$(build/bin/glaven-pack list "$e2e/setup.exe" 2>&1 || true)"
signed_list="$(build/bin/glaven-pack list "$signed/setup.exe" 2>&1 || true)"
check "glaven-pack list finds the package before the certificate table" \
  same "$(without_code_signature <<<"$signed_list")" "$(without_code_signature <<<"$unsigned_list")"
check "glaven-pack list names the certificate table" \
  has "$signed_list" "code signature: Authenticode certificate table, "
check "the Linux glaven-pack verifies the package's signature" \
  signature_valid "$(build/bin/glaven-pack verify "$signed/setup.exe" --public-key "$e2e/config" 2>&1 || true)"
check "the Windows glaven-pack verifies it too" \
  signature_valid "$(cd "$signed" && win "$bin/glaven-pack.exe" verify setup.exe --public-key ../e2e/config || true)"

# What an installation left on the machine: the log, the files with their bytes, the registry.
installed_state() {
  # The run's own first row names the program's path, which differs.
  tr -d '\r' <"$drive_c/windows/temp/ZentorInstallLog.txt" |
    sed '1s/command line: .*\\setup\.exe /command line: setup.exe /' || echo "no setup log"
  (cd "$drive_c" && find "Program Files/Vorantis" users -path '*Vorantis*' -type f -exec md5sum {} + |
    sort) || echo "no installed files"
  (cd "$drive_c" && find "ProgramData/Microsoft/Windows/Start Menu/Programs/Vorantis" | sort) ||
    echo "no start-menu folder"
  local key
  for key in 'HKLM\SOFTWARE\Vorantis' 'HKCU\Software\Vorantis' \
    'HKLM\SYSTEM\CurrentControlSet\Services\TarQ7' 'HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'; do
    query "$key" /s || echo "no key $key"
  done
}
installed_state >"$signed/unsigned_state.txt"
wine_new_prefix "$work/prefix-signed"
GLAVEN_COMDLL_MARK="$signed/registered.txt" run_setup "$signed" /dev/null -silent
check "the signed setup.exe -silent exits with 0" same "$code" 0
check "the prefix is back after the restart" settle
installed_state >"$signed/signed_state.txt"
check "the signed installer installs exactly what the unsigned one does" \
  diff -u "$signed/unsigned_state.txt" "$signed/signed_state.txt"
check "the signed installer registered the shell extension once" \
  same "$(cat "$signed/registered.txt" 2>/dev/null)" DllRegisterServer
# The next block looks at the first prefix again.
wine_use_prefix "$work/prefix"

# ---- The wizard by hand: the interactive installation leaves what the silent one left ----
# shellcheck source=win32_wizard_by_hand.sh
source scripts/win32_wizard_by_hand.sh
# What an installation leaves in the prefix in WINEPREFIX: files (with their bytes; the filter
# installer stand-ins differ), the registry values, the shortcuts.
left_by_installation() {
  local c="$WINEPREFIX/drive_c" f l key
  (cd "$c/Program Files/Vorantis/Q7" && find . -type f | LC_ALL=C sort | while read -r f; do
     if [ "$f" == ./temp/NDISInst.exe ]; then echo "$f"; else echo "$f $(md5sum <"$f" | cut -c1-32)"; fi
   done)
  (cd "$c/users" && find . -path '*VorantisInstaller*' | LC_ALL=C sort)
  for key in 'HKLM\SOFTWARE\Vorantis\Q7' 'HKCU\Software\Vorantis\Q7' \
    'HKLM\SYSTEM\CurrentControlSet\Services\TarQ7' \
    'HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'; do
    query "$key" /s
  done
  for l in "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorantis/Glaven/"*.lnk; do
    echo "${l##*/}"
    lnkinfo "$l" 2>&1 | grep -E 'Local path|Description'
  done
}
left_by_installation >"$e2e/silent_state.txt"

wizard_work="$work/e2e-wizard"
rm -rf "$wizard_work"
mkdir -p "$wizard_work"
start_display
wine_new_prefix "$work/prefix-wizard"
wine_unmanaged_windows
# The silent run's folder and keys, with a filter installer that holds the run until the
# progress page is taken.
cp -r "$e2e/config" "$wizard_work/config"
cp "$fixtures/product/NDISInst_hold.exe" "$wizard_work/config/files/NDISInst.exe"
(cd "$wizard_work/config" && wine "$bin/glaven-pack.exe" build . --output ../setup >/dev/null 2>&1)
# Shortcuts made by the installation must not start Wine's menu helper, which holds their
# target programs open while the second pass writes them.
if ! WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" \
  GLAVEN_COMDLL_MARK="$wizard_work/registered.txt" \
  wizard_by_hand "$wizard_work/setup.exe" "$work/shots" yes >"$wizard_work/by_hand.txt" 2>&1; then
  cat "$wizard_work/by_hand.txt"
fi
check "the wizard installs the example by hand up to the restart question" \
  test -s "$work/shots/restart.png"
check "the wizard ends with exit code 0 after Yes to the restart" \
  same "$(cat "$work/shots/exit_code.txt" 2>/dev/null)" 0
check "the prefix is back after the wizard's restart" settle
left_by_installation >"$wizard_work/state.txt"
check "the wizard's installation leaves what setup.exe -silent leaves" \
  diff -u "$e2e/silent_state.txt" "$wizard_work/state.txt"
check "the shell extension registered once by the wizard" \
  same "$(cat "$wizard_work/registered.txt" 2>/dev/null)" DllRegisterServer
for page in license exit_question accepted summary progress done restart; do
  check "a screenshot of the wizard's $page" test -s "$work/shots/$page.png"
done
wineserver -k
stop_display
wine_use_prefix "$work/prefix"

# ---- A failing filter installer, in a prefix of its own ----
wine_new_prefix "$work/prefix-failure"
failure="$work/e2e-failure"
rm -rf "$failure"
mkdir -p "$failure"
prepare_config "$failure/config" NDISInst_zero.exe
GLAVEN_COMDLL_MARK="$failure/registered.txt" run_setup "$failure" "$failure/setup_out.txt" -silent
check "a failing filter installer gives exit code 4" same "$code" 4
check "the prefix is back after the restart" settle
check "the user is told of the uninstall" \
  has "$(cat "$failure/setup_out.txt")" "Setup failed. Please wait while uninstall completes!!!"
mapfile -t tail_lines < <(tr -d '\r' <"$drive_c/windows/temp/ZentorInstallLog.txt" | tail -5)
check "the failure lines end the log" same \
  "${tail_lines[0]}|${tail_lines[1]}|${tail_lines[3]}|${tail_lines[4]}" \
  "Creating aliases succeeded|Driver installation failed|Glaven SETUP FAILED|Uninstall completed!!!"
check "the cleanup program ran once" same "$(cat "$drive_c/q7clean_ran.txt" 2>/dev/null)" ran

# ---- Unattended runs as deployment tools start them, in a prefix of its own ----
# -norestart with the exit code 3010, a run refused while a restart is still due, and the alias
# twins of a repeated fresh installation. The exit code is read twice over: as a Linux shell sees
# it (its low eight bits, 194 for 3010) and as a Windows program does (%ERRORLEVEL% of cmd).
wine_new_prefix "$work/prefix-unattended"
unattended="$work/e2e-unattended"
rm -rf "$unattended"
mkdir -p "$unattended"
prepare_config "$unattended/config" NDISInst.exe
printf '@echo off\r\nsetup.exe %%*\r\necho exit code %%ERRORLEVEL%%\r\n' >"$unattended/run.bat"
log="$drive_c/windows/temp/ZentorInstallLog.txt"
last_rows() { tr -d '\r' <"$log" 2>/dev/null | tail -n "$1"; }
aliases_key='HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'
echo pending >"$drive_c/glaven_pending.txt"
wine "$bin/delayed_move.exe" 'C:\glaven_pending.txt' '' >/dev/null 2>&1
restart_row="Restart required: restart the computer to finish the installation"

run_setup "$unattended" "$unattended/out1.txt" -silent -norestart
check "-norestart: a Linux shell sees 3010's low eight bits" same "$code" $((3010 % 256))
check "-norestart: standard error says a restart is due" \
  has "$(cat "$unattended/out1.txt")" "GlavenSetup: $restart_row"
check "-norestart: the restart row ends the log" same "$(last_rows 1)" "$restart_row"
check "-norestart: the run's own row starts the log" \
  row_of_run "$(tr -d '\r' <"$log" | head -n 1)" "fresh installation" 'setup.exe -silent -norestart'
check "-norestart: no restart carried out the pending move" test -e "$drive_c/glaven_pending.txt"
aliases_once="$(query "$aliases_key")"
check "the alias twins are there after one run" has "$aliases_once" "ntsvcs_VE1    REG_MULTI_SZ"

# Again, fresh (no driver answers): the running cleanup tool is replaced by way of its _old name.
out="$(cd "$unattended" && wine cmd /c run.bat -silent -norestart 2>&1 | tr -d '\r' || true)"
check "-norestart: setup.exe exits with 3010" has "$out" "exit code 3010"
check "a second fresh run leaves the whole Aliases key as the first" \
  same "$(query "$aliases_key")" "$aliases_once"
check "the replaced cleanup tool waits for the restart" \
  has "$(query "$session" /v PendingFileRenameOperations)" 'Q7\Q7Clean.exe_old'

rm "$drive_c/Program Files/Vorantis/Q7/GlavenUI.exe"
out="$(cd "$unattended" && wine cmd /c run.bat -silent 2>&1 | tr -d '\r' || true)"
due="A restart of the computer is still due from an earlier installation of Glaven. Restart the computer, then run setup again."
check "a restart still due: setup.exe exits with 3010" has "$out" "exit code 3010"
check "a restart still due: standard error says so" has "$out" "GlavenSetup: $due"
mapfile -t refused < <(last_rows 2)
check "a restart still due: the log has the run's row and the message, nothing else" \
  row_of_run "${refused[0]}" "fresh installation" 'setup.exe -silent'
check "a restart still due: the message is the log's last row" same "${refused[1]}" "$due"
check "a restart still due: nothing was written" \
  test ! -e "$drive_c/Program Files/Vorantis/Q7/GlavenUI.exe"
check "a restart still due: no restart was done" test -e "$drive_c/glaven_pending.txt"

wineboot -r >/dev/null 2>&1
check "the prefix is back after wineboot -r" settle
check "the restart deleted the old cleanup tool" \
  test ! -e "$drive_c/Program Files/Vorantis/Q7/Q7Clean.exe_old"
GLAVEN_COMDLL_MARK="$unattended/registered.txt" run_setup "$unattended" "$unattended/out4.txt" -silent
check "after the restart setup.exe -silent exits with 0" same "$code" 0
check "the prefix is back after the installer's restart" settle
check "after the restart the run installs" test -f "$drive_c/Program Files/Vorantis/Q7/GlavenUI.exe"
check "a third fresh run leaves the whole Aliases key as the first" \
  same "$(query "$aliases_key")" "$aliases_once"
set +e
usage="$(cd "$unattended" && wine setup.exe /? 2>"$unattended/usage_err.txt" | tr -d '\r')"
code=$?
set -e
check "setup.exe /? prints its usage on standard output and exits with 0" \
  same "$code|$(head -n 1 <<<"$usage")|$(cat "$unattended/usage_err.txt")" \
  "0|Usage: GlavenSetup [-silent [-norestart]] [-update]|"

# ---- The builder dialog from outside, as a person works it ----
# An X server of its own; Wine draws its own frames (Managed=N) so that keys reach the focused
# window at once. Build, No to the signing question, a name typed into the save dialog; the
# Linux glaven-pack then verifies what was written.
builder_click() { click_units "$1" 420 268 "$2" "$3"; }  # the builder's template is 420 x 268
start_display
wine_new_prefix "$work/prefix-builder"
wine_unmanaged_windows
builder_e2e="$work/e2e-builder"
rm -rf "$builder_e2e"
mkdir -p "$builder_e2e"
prepare_config "$builder_e2e/config" NDISInst.exe
rm -f "$builder_e2e/setup.exe"
(cd "$builder_e2e/config" && exec wine "$bin/GlavenSetup.exe" >"$builder_e2e/builder_out.txt" 2>&1) &
builder_pid=$!
built=""
if dialog="$(xd_window 'Glaven Setup')"; then
  builder_click "$dialog" 381 168 || true  # Build
  if box="$(xd_window GlavenSetup)"; then
    xdotool key n || true
    if chooser="$(xd_window 'Save As')"; then
      xdotool type --delay 20 built || true
      xdotool key Return || true
      xd_written "$builder_e2e/config/built.exe" && built=yes
    fi
  fi
  # The system menu's About item, from the keyboard: the last item (Wine puts its own "About
  # Wine" with the same mnemonic above it). Keys only once the Build has ended (the dialog drawn
  # and still) and the dialog has the keyboard: Wine does not always give it back after the save
  # dialog, and then a click on an empty spot of the dialog does, as for a person. The item is
  # chosen once the menu shows.
  xd_settled "$dialog" || true
  XD_TIMEOUT=5 xd_focused "$dialog" || { builder_click "$dialog" 100 250 && xd_focused "$dialog"; } || true
  screen="$(xd_snap root)" || true
  xdotool key alt+space || true
  xd_changed root "$screen" || true
  xdotool key Up Return || true
  if about="$(xd_window 'About ZentorSetup')"; then
    xdotool key Return || true
    xd_closed "$about" && about=yes
  fi
  builder_click "$dialog" 334 255 || true  # OK
fi
check "the builder dialog's Build writes the installer under the typed name" test -n "$built"
check "the About item of the system menu opens the About box" same "${about:-}" yes
check "OK closes the builder dialog" xd_ended "$builder_pid"
kill "$builder_pid" 2>/dev/null || true
check "No to the question signs nothing in the current folder" test ! -e "$builder_e2e/config/q7clean_glaven.exe"
check "the Linux glaven-pack verifies the builder dialog's installer" signature_valid \
  "$(build/bin/glaven-pack verify "$builder_e2e/config/built.exe" --public-key "$builder_e2e/config" 2>&1 || true)"
stop_display

echo "win32: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
