# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The wizard by hand: the interactive installation leaves what the silent one left ----
# shellcheck source=win32_wizard_by_hand.sh
source scripts/win32_wizard_by_hand.sh
# What the silent installation left (its files, scripts, shortcuts, registry), without its log.
installed_state "$e2e/config" >"$e2e/silent_state_without_log.txt"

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
installed_state "$wizard_work/config" >"$wizard_work/state.txt"
check "the wizard's installation leaves what setup.exe -silent leaves" \
  diff -u "$e2e/silent_state_without_log.txt" "$wizard_work/state.txt"
check "the shell extension registered once by the wizard" \
  same "$(cat "$wizard_work/registered.txt" 2>/dev/null)" DllRegisterServer
for page in notice license exit_question accepted summary progress done restart; do
  check "a screenshot of the wizard's $page" test -s "$work/shots/$page.png"
done
wineserver -k
stop_display
wine_use_prefix "$work/prefix"
