# Sourced by test-win32.sh and screenshots-win32.sh after wine-windows.sh: the Windows wizard
# driven from outside as a person would, under Wine on an X server of its own (start_display),
# with the waits, keys and screenshots of x_driver.sh. Waits for what the person would wait for,
# never a fixed time.

# A screenshot of window $2 as $1.png in $shots, once it is drawn and still.
shot() { xd_shot "$2" "$shots/$1.png"; }

# wizard_by_hand SETUP_EXE SHOTS ANSWER: installs with the wizard of SETUP_EXE (built with
# NDISInst_hold.exe as its filter installer) in the current WINEPREFIX, screenshots in SHOTS:
# notice (the pre-setup notice, left by its Continue), license, exit_question, accepted, summary, progress (while the run holds in the filter
# installer), done, restart. ANSWER (yes or no) answers the restart question. The exit code of
# the installer lands in SHOTS/exit_code.txt. GLAVEN_COMDLL_MARK must name the file that the
# shell extension writes when it registers.
wizard_by_hand() {
  local setup="$1" answer="$3"
  shots="$2"
  mkdir -p "$shots"
  rm -f "$shots/screen_at_failure.png"
  local XD_FAILURE_SHOT="$shots/screen_at_failure.png"
  local drive_c="$WINEPREFIX/drive_c"
  rm -f "$drive_c/filter_started.txt" "$drive_c/filter_release.txt" "$GLAVEN_COMDLL_MARK"
  (cd "$(dirname "$setup")" && wine "$(basename "$setup")" >"$shots/stdout.txt" 2>"$shots/stderr.txt"
   echo $? >"$shots/exit_code.txt") &
  local runner=$!
  local notice wizard box
  # The pre-setup notice comes first (the native one: Wine has no HTML engine here).
  notice="$(xd_window PreSetup)" || return 1
  shot notice "$notice" || return 1
  xd_keys "$notice" Return  # "Continue with the Installation >>"
  xd_closed "$notice" || { echo "the notice did not close" >&2; return 1; }
  wizard="$(xd_window "Vorantis - Glaven Setup")" || return 1
  shot license "$wizard" || return 1

  # Escape asks before leaving; No goes on.
  xd_keys "$wizard" Escape
  box="$(xd_window GlavenSetup)" || return 1
  shot exit_question "$box" || return 1
  xd_keys "$box" alt+n
  xd_closed "$box" || { echo "window $box did not close" >&2; return 1; }

  xd_keys "$wizard" alt+a
  shot accepted "$wizard" || return 1
  xd_keys "$wizard" Return  # in the page: Next
  shot summary "$wizard" || return 1
  xd_keys "$wizard" Return  # the keyboard is on Finish
  XD_TIMEOUT=60 xd_file "$drive_c/filter_started.txt" ||
    { echo "the run did not reach the filter installer" >&2; return 1; }
  shot progress "$wizard" || return 1
  : >"$drive_c/filter_release.txt"

  # The shell extension registers last; the final row follows at once.
  XD_TIMEOUT=60 xd_file "$GLAVEN_COMDLL_MARK" ||
    { echo "the run did not register the shell extension" >&2; return 1; }
  shot done "$wizard" || return 1
  # OK: Enter in the page, taken once the run has returned (before, the page ignores it). Each
  # press waits for the box, so that no press lands in it.
  local attempt
  for attempt in $(seq 20); do
    xd_keys "$wizard" Return
    XD_TIMEOUT=2 XD_FAILURE_SHOT='' xd_window GlavenSetup >/dev/null 2>&1 && break
  done
  box="$(xd_window GlavenSetup)" || return 1
  shot restart "$box" || return 1
  if [ "$answer" == yes ]; then xd_keys "$box" alt+y; else xd_keys "$box" alt+n; fi
  wait "$runner"
}
