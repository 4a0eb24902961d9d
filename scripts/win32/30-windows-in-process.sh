# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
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
