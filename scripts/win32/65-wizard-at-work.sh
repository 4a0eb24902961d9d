# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The wizard while it works, driven by the mouse: Finish starts the run, nothing typed or
# clicked while it is busy acts, and the window paints while the run waits ----
busy_work="$work/e2e-busy"
rm -rf "$busy_work"
mkdir -p "$busy_work"
# The example with the filter installer that holds the run (prepare_config: part 50).
prepare_config "$busy_work/config" NDISInst_hold.exe

start_display
wine_new_prefix "$work/prefix-busy"
wine_unmanaged_windows
# Points of the wizard in dialog units (template 132, 377 x 262).
wizard_click() { click_units "$1" 377 262 "$2" "$3"; }
accept_units=(20 211)  # "I accept the agreement" on the license page
next_units=(259 248)   # Next, which reads Finish on the summary page and OK on the last
cancel_units=(324 248)
# Whether the picture $1 is mostly light: the wizard's grey and white, not a black window.
light() { [ "$(convert "$1" -colorspace Gray -format '%[fx:mean > 0.5]' info: 2>/dev/null)" == 1 ]; }

# busy_run NAME: starts setup.exe in the prefix; the wizard's id in $wizard, the runner's in
# $busy_runner; its exit code lands in $busy_work/NAME.code.
busy_run() {
  rm -f "$drive_c/filter_started.txt" "$drive_c/filter_release.txt" "$busy_work/registered.txt"
  (cd "$busy_work" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" \
    GLAVEN_COMDLL_MARK="$busy_work/registered.txt" wine setup.exe >"$busy_work/$1.out" 2>&1
   echo $? >"$busy_work/$1.code") &
  busy_runner=$!
  # The pre-setup notice comes first; its Continue opens the wizard.
  local notice
  notice="$(xd_window PreSetup)" && xd_keys "$notice" Return && xd_closed "$notice" || return 1
  wizard="$(xd_window "Vorantis - Glaven Setup")" && xd_settled "$wizard"
}
# The run has reached the filter installer, which holds it.
run_holds() { XD_TIMEOUT=60 xd_file "$drive_c/filter_started.txt"; }
run_returned() {
  : >"$drive_c/filter_release.txt"
  XD_TIMEOUT=60 xd_file "$busy_work/registered.txt" && xd_settled "$wizard"
}
no_box() { [ -z "$(xd_find GlavenSetup)" ]; }
# OK, then the restart question answered $1 (y or n); the wizard ends.
ok_and_answer() {
  wizard_click "$wizard" "${next_units[@]}"
  local box
  box="$(xd_window GlavenSetup)" || return 1
  xd_keys "$box" "alt+$1"
  xd_ended "$busy_runner"
}

# By the mouse alone: the accept option, Next, Finish.
if busy_run mouse; then
  wizard_click "$wizard" "${accept_units[@]}"
  xd_settled "$wizard"
  wizard_click "$wizard" "${next_units[@]}"
  xd_shot "$wizard" "$busy_work/summary.png"
  wizard_click "$wizard" "${next_units[@]}"
  check "a click on Finish starts the run" run_holds
  # Typed ahead and clicked while the run holds: Enter would press OK and answer Yes to the
  # restart, Escape and Cancel would ask to leave, Alt+F4 would close.
  xd_keys "$wizard" Return Return space Escape alt+y
  wizard_click "$wizard" "${cancel_units[@]}"
  wizard_click "$wizard" "${next_units[@]}"
  xd_keys "$wizard" alt+F4
  # Moved partly off the screen and back while the run waits: what was off must be painted
  # again, by the run's wait.
  xd_geometry "$wizard"
  xdotool windowmove --sync "$wizard" $((-WIDTH / 2)) "$Y" 2>/dev/null
  xdotool windowmove --sync "$wizard" "$X" "$Y" 2>/dev/null
  xd_shot "$wizard" "$busy_work/holding.png"
  check "the wizard paints while the run waits for the filter installer" \
    light "$busy_work/holding.png"
  check "nothing typed or clicked during the run asks anything" no_box
  check "the run goes on to its end" run_returned
  check "nothing typed during the run acts once it has returned" no_box
  check "OK after the run asks whether to restart, and Yes ends the wizard" ok_and_answer y
  check "the wizard answered Yes exits with 0" same "$(cat "$busy_work/mouse.code" 2>/dev/null)" 0
  # The restart leaves no restart due for the next run in this prefix.
  check "the prefix is back after the wizard's restart" settle
else
  check "the wizard starts for the mouse" false
fi
kill "$busy_runner" 2>/dev/null

# Accepted by the mouse, Finish then pressed with Enter: the click left the keyboard on Next.
if busy_run mouse_enter; then
  wizard_click "$wizard" "${accept_units[@]}"
  xd_settled "$wizard"
  wizard_click "$wizard" "${next_units[@]}"
  xd_settled "$wizard"
  xd_keys "$wizard" Return
  check "Enter on Finish after a click on Next starts the run" run_holds
  check "the run after Enter goes on to its end" run_returned
  check "OK by the mouse ends the wizard after No" ok_and_answer n
  check "the wizard answered No exits with 0" same "$(cat "$busy_work/mouse_enter.code" 2>/dev/null)" 0
else
  check "the wizard starts for Enter on Finish" false
fi
kill "$busy_runner" 2>/dev/null
wineserver -k 2>/dev/null
stop_display
wine_use_prefix "$work/prefix"
