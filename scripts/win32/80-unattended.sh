# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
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
q7="$(q7_folder)"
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

rm "$q7/GlavenUI.exe"
out="$(cd "$unattended" && wine cmd /c run.bat -silent 2>&1 | tr -d '\r' || true)"
due="A restart of the computer is still due from an earlier installation of Glaven. Restart the computer, then run setup again."
check "a restart still due: setup.exe exits with 3010" has "$out" "exit code 3010"
check "a restart still due: standard error says so" has "$out" "GlavenSetup: $due"
mapfile -t refused < <(last_rows 2)
check "a restart still due: the log has the run's row and the message, nothing else" \
  row_of_run "${refused[0]}" "fresh installation" 'setup.exe -silent'
check "a restart still due: the message is the log's last row" same "${refused[1]}" "$due"
check "a restart still due: nothing was written" \
  test ! -e "$q7/GlavenUI.exe"
check "a restart still due: no restart was done" test -e "$drive_c/glaven_pending.txt"

wineboot -r >/dev/null 2>&1
check "the prefix is back after wineboot -r" settle
check "the restart deleted the old cleanup tool" \
  test ! -e "$q7/Q7Clean.exe_old"
GLAVEN_COMDLL_MARK="$unattended/registered.txt" run_setup "$unattended" "$unattended/out4.txt" -silent
check "after the restart setup.exe -silent exits with 0" same "$code" 0
check "the prefix is back after the installer's restart" settle
check "after the restart the run installs" test -f "$q7/GlavenUI.exe"
check "a third fresh run leaves the whole Aliases key as the first" \
  same "$(query "$aliases_key")" "$aliases_once"
usage="$(cd "$unattended" && wine setup.exe /? 2>"$unattended/usage_err.txt" | tr -d '\r')"
code=$?
check "setup.exe /? prints its usage on standard output and exits with 0" \
  same "$code|$(head -n 1 <<<"$usage")|$(cat "$unattended/usage_err.txt")" \
  "0|Usage: GlavenSetup [-silent [-norestart]] [-update]|"
