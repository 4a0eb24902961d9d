# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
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
# The rows of the example, as the Linux tests expect them (the application data folder is
# Wine's).
log="$drive_c/windows/temp/ZentorInstallLog.txt"
while IFS= read -r row; do printf '%s\n' "${row//\$(CSIDL_APPDATA)/$appdata}"; done \
  <testing/fixtures/data/example_fresh_install_log.txt >"$e2e/expected_log.txt"
tr -d '\r' <"$log" >"$e2e/log.txt" 2>/dev/null || true
# The run's own first row, then the rows compared from there on.
first_row="$(head -n 1 "$e2e/log.txt")"
check "the log starts with the run's own row" \
  row_of_run "$first_row" "fresh installation" 'setup.exe -silent'
check "the log has the lines of the Linux run, in order" \
  diff -u "$e2e/expected_log.txt" <(tail -n +2 "$e2e/log.txt")

program_files="$(host_path "$install")"
for f in GlavenUI.exe Q7Admin.exe public_key GdiPlus.dll Q7Clean.exe \
  glaven_tutorial/GlavenTutorial.exe q7clean_glaven.exe Q7MigrationExt.dll temp/NDISInst.exe; do
  check "installed: $f" test -f "$program_files/$f"
done
check "the product file is carried byte for byte" \
  cmp -s "$program_files/GlavenUI.exe" examples/glaven/files/GlavenUI.exe
# Every file as the Linux run writes it: the bytes of the example's file, or of the one that
# this run put into the configuration folder (the build's stand-ins, the run's key).
from_package() {
  local f bad=0
  while read -r f; do
    f="${f#./}"
    if [[ "$(installed_bytes "$program_files/$f" "$f" "$e2e/config")" =~ ^[0-9a-f]{32}$ ]] &&
      ! cmp -s "$program_files/$f" "examples/glaven/files/$f"; then
      echo "not the package's bytes: $f"
      bad=1
    fi
  done < <(cd "$program_files" && find . -type f)
  return "$bad"
}
check "every installed file has the bytes of its source in the package" from_package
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
menu="$(all_users_programs)/Vorantis/Glaven"
check "shortcut Glaven Admin" \
  has "$(lnkinfo "$menu/Glaven Admin.lnk" 2>&1)" "$install\\GlavenUI.exe"
check "shortcut Glaven Tutorial" \
  has "$(lnkinfo "$menu/Glaven Tutorial.lnk" 2>&1)" "$install\\glaven_tutorial\\GlavenTutorial.exe"
check "the restart carried out the pending operations" test ! -e "$drive_c/glaven_pending.txt"
check "no pending operation is left" \
  lacks "$(query "$session" 2>&1)" PendingFileRenameOperations

# What the installation left, kept for the parts below and compared across the builds: with
# GLAVEN_WIN32_STATES set (scripts/test-win32.sh), each build's suite leaves its state there as
# ARCH.txt, and the driver compares them once both have run.
installed_state "$e2e/config" log >"$e2e/silent_state.txt"
if [ -n "${GLAVEN_WIN32_STATES:-}" ]; then
  cp "$e2e/silent_state.txt" "$GLAVEN_WIN32_STATES/$arch.txt"
fi
