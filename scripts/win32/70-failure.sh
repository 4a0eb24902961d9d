# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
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
