# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- Update mode: the product's driver answers at start-up ----
# In the prefix that holds the silent installation, the stand-in driver serves \\.\TARVEADM as a
# kernel service: with a newer version running the installer refuses before it writes anything;
# with an older one the run is an update, which moves the installed files aside under their _old
# names until the restart. Wine's service processes keep the standard output they were started
# with, so what sc prints goes to a file, never into a pipe that would then stay open.
update="$work/e2e-update"
rm -rf "$update"
mkdir -p "$update" "$drive_c/glaven_drivers"
log="$drive_c/windows/temp/ZentorInstallLog.txt"
sc_do() { wine sc "$@" >"$update/sc.txt" 2>&1 </dev/null; }
_driver_running() { sc_do start "$1"; grep -q RUNNING "$update/sc.txt"; }
start_driver() {  # start_driver NAME: fixtures/product/NAME.sys running as the service NAME
  cp "$fixtures/product/$1.sys" "$drive_c/glaven_drivers/$1.sys"
  sc_do create "$1" binpath= "C:\\glaven_drivers\\$1.sys" type= kernel
  # The service manager may still be busy with the prefix's start: then it asks for a retry.
  XD_TIMEOUT=10 xd_until_backoff _driver_running "$1" && return 0
  cat "$update/sc.txt"
  return 1
}
stop_driver() { sc_do stop "$1" && grep -q STOPPED "$update/sc.txt"; }
rows_from() { tr -d '\r' <"$log" | tail -n +"$1"; }  # the log's rows from row $1 on

check "the driver of a newer product runs" start_driver product_driver_newer
log_before="$(md5sum <"$log")"
run_setup "$e2e" "$update/newer.txt" -silent
check "a newer product running: setup.exe exits with 2" same "$code" 2
check "a newer product running: standard error says so" has "$(cat "$update/newer.txt")" \
  "This computer is currently running an equal or newer version of the product than you're attempting to install!"
check "a newer product running: the log is untouched" same "$(md5sum <"$log")" "$log_before"
check "a newer product running: nothing was moved aside" test ! -e "$program_files/GlavenUI.exe_old"
check "the driver of the newer product stops" stop_driver product_driver_newer

check "the driver of an older product runs" start_driver product_driver_older
first_update_row=$(($(tr -d '\r' <"$log" | wc -l) + 1))
GLAVEN_COMDLL_MARK="$update/registered.txt" run_setup "$e2e" "$update/older.txt" -silent -norestart
check "an older product running: the update exits with 3010 (194 here)" same "$code" 194
mapfile -t update_rows < <(rows_from "$first_update_row")
check "the update's own row starts its rows" \
  row_of_run "${update_rows[0]:-}" update 'setup.exe -silent -norestart'
check "the update's second pass says so" \
  grep -qxF "Updating more recent version." <(printf '%s\n' "${update_rows[@]}")
check "the update ends in success, then asks for the restart" same \
  "$(printf '%s\n' "${update_rows[@]}" | tail -n 2)" \
  "$(printf '%s\n' "*** Glaven SETUP COMPLETED SUCCESSFULLY ***" \
    "Restart required: restart the computer to finish the installation")"
check "the update skips the named-pipe twins" \
  lacks "$(printf '%s\n' "${update_rows[@]}")" "Create Npfs aliases"
check "the update writes the program anew" \
  cmp -s "$program_files/GlavenUI.exe" examples/glaven/files/GlavenUI.exe
check "the program it replaced waits under its _old name" test -e "$program_files/GlavenUI.exe_old"
check "the _old program's deletion waits for the restart" \
  has "$(query "$session" /v PendingFileRenameOperations)" 'Q7\GlavenUI.exe_old'
check "the driver of the older product stops" stop_driver product_driver_older
wineboot -r >/dev/null 2>&1 </dev/null
check "the prefix is back after the update's restart" settle
check "the restart deleted the _old program" test ! -e "$program_files/GlavenUI.exe_old"
