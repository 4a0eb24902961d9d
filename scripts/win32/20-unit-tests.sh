# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- Unit and platform tests ----
for test in "$bin"/*_test.exe; do
  name="$(basename "$test" .exe)"
  case "$name" in *_gui_test) continue ;; esac  # windows: run below, in a prefix of their own
  check "$name" run_test_exe "$test"
done
