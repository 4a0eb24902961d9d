# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables (prepare_config
# and $session come from 50-silent-example.sh).
# ---- What interrupted runs leave, in a prefix of its own ----
# A restart still due is seen under every spelling Windows takes for a path inside the install
# folder (and not for one that leaves it), and the start menu holds the shortcuts and nothing else.
wine_new_prefix "$work/prefix-interrupted"
interrupted="$work/e2e-interrupted"
rm -rf "$interrupted"
mkdir -p "$interrupted"
prepare_config "$interrupted/config" NDISInst.exe
log="$drive_c/windows/temp/ZentorInstallLog.txt"
menu="$(all_users_programs)/Vorantis/Glaven"
q7="$(q7_folder)"
due="A restart of the computer is still due from an earlier installation of Glaven. Restart the computer, then run setup again."
last_row() { tr -d '\r' <"$log" 2>/dev/null | tail -n 1; }

# What a killed run of an earlier build left beside a shortcut.
mkdir -p "$menu"
echo left >"$menu/Glaven Admin.lnk.glaven-tmp-4242"
GLAVEN_COMDLL_MARK="$interrupted/registered.txt" run_setup "$interrupted" "$interrupted/out1.txt" \
  -silent -norestart
check "interrupted: the installation ends with 3010" same "$code" $((3010 % 256))
check "interrupted: the start menu holds the two shortcuts and nothing else" \
  same "$(ls "$menu" | tr '\n' '|')" "Glaven Admin.lnk|Glaven Tutorial.lnk|"
check "interrupted: no copy of a shortcut stays in a temporary folder" \
  same "$(find "$drive_c/users" -name '*.q7new' | wc -l)" 0

# One deletion for the restart, spelled as given; due: whether setup must refuse for it.
refuses_for() {  # SPELLING DUE
  wine reg add "$session" /v PendingFileRenameOperations /t REG_MULTI_SZ /d "$1" /f $reg_view \
    >/dev/null 2>&1
  run_setup "$interrupted" "$interrupted/out_spelling.txt" -silent -norestart
  wine reg delete "$session" /v PendingFileRenameOperations /f $reg_view >/dev/null 2>&1
  if [ "$2" = due ]; then
    same "$code|$(last_row)" "$((3010 % 256))|$due"
  else
    same "$code|$(last_row)" "$((3010 % 256))|Restart required: restart the computer to finish the installation"
  fi
}
short="$(win cmd /c dir /x 'C:\' | awk '/ Program Files$/ {print $(NF-2)}')"
check "interrupted: Wine gives Program Files a short name" test -n "$short"
for spelling in "\\??\\C:\\$short\\Vorantis\\Q7\\a_old" \
  '\GLOBAL??\C:\Program Files\Vorantis\Q7\a_old' \
  '\??\C:\Program Files\Vorantis\X\..\Q7\a_old' \
  '\??\C:\Program Files\\Vorantis\.\Q7\a_old'; do
  check "interrupted: a restart due for $spelling refuses the run" refuses_for "$spelling" due
done
check "interrupted: a deletion that leaves the folder through .. does not" \
  refuses_for '\??\C:\Program Files\Vorantis\Q7\..\Other\a' outside

# The short spelling is no game: the restart deletes the file inside the install folder.
echo old >"$q7/marker_old"
wine "$bin/delayed_move.exe" "C:\\$short\\Vorantis\\Q7\\marker_old" '' >/dev/null 2>&1
run_setup "$interrupted" "$interrupted/out_short.txt" -silent
check "interrupted: a restart due in short names refuses the run" \
  same "$code|$(last_row)" "$((3010 % 256))|$due"
wineboot -r >/dev/null 2>&1
check "interrupted: the prefix is back after wineboot -r" settle
check "interrupted: that restart deleted the file inside the install folder" \
  test ! -e "$q7/marker_old"
