# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The pre-setup notice before the wizard, driven from outside as a person would ----
# Wine has no HTML engine here, so GlavenPreSetup shows its native notice (page 129's words and
# its one button); its in-process tests (what the browser control reports) run with the other
# window tests (30-windows-in-process.sh). Needs the example installer of 50-silent-example.sh.
# An 8-bit program, as the notice is: its windows are made with the A functions.
ansi_windows() {
  local imports
  imports="$(x86_64-w64-mingw32-objdump -p "$1" | grep -oE '(CreateDialogParam|DialogBoxParam|CreateWindowEx)[AW]\b')"
  has "$imports" DialogBoxParamA && has "$imports" CreateDialogParamA && lacks "$imports" ParamW &&
    lacks "$imports" CreateWindowExW
}
check "GlavenPreSetup.exe makes its windows with the 8-bit functions" ansi_windows "$bin/GlavenPreSetup.exe"

notice_work="$work/e2e-notice"
rm -rf "$notice_work"
mkdir -p "$notice_work"
cp "$e2e/setup.exe" "$notice_work/setup.exe"
start_display
wine_new_prefix "$work/prefix-notice"
wine_unmanaged_windows
install_folder="$(q7_folder)"
temp_folder="$(winepath -u "$(win cmd /c 'echo %TEMP%')" 2>/dev/null)"
wizard_title="Vorantis - Glaven Setup"
XD_FAILURE_SHOT="$notice_work/screen_at_failure.png"

check "the cancel event cannot be set when no installer made it" \
  test "$(wine "$bin/set_cancel_event.exe" >/dev/null 2>&1; echo $?)" == 1

# notice_start NAME: setup.exe in the background (its exit code in NAME.code) and, once its
# notice is shown, the notice's window in $notice.
notice_start() {
  rm -f "$notice_work/$1.code"
  (cd "$notice_work" && wine setup.exe >"$notice_work/$1.out" 2>&1; echo $? >"$notice_work/$1.code") &
  notice_pid=$!
  notice="$(XD_PID=$notice_pid xd_window PreSetup)"
}
# The notice is in front: no wizard yet, nothing installed.
notice_first() {
  [ -n "$notice" ] && [ -z "$(xd_find "$wizard_title")" ] && [ ! -e "$install_folder" ]
}
# The wizard comes once the notice has gone, with nothing installed; left by Escape and Yes.
wizard_after_notice() {
  xd_closed "$notice" || return 1
  local wizard box
  wizard="$(XD_PID=$notice_pid xd_window "$wizard_title")" || return 1
  [ ! -e "$install_folder" ] || { echo "installed before Finish" >&2; return 1; }
  xd_keys "$wizard" Escape
  box="$(XD_PID=$notice_pid xd_window GlavenSetup)" || return 1
  xd_keys "$box" alt+y
  xd_ended "$notice_pid"
  [ ! -e "$install_folder" ]
}
# Until setup.exe has ended, no wizard window shows: wait for the first of the two.
_ended_or_wizard() { [ -n "$(xd_find "$wizard_title")" ] || ! kill -0 "$notice_pid" 2>/dev/null; }
no_wizard_until_end() {
  xd_until _ended_or_wizard || return 1
  [ -z "$(xd_find "$wizard_title")" ] || { echo "a wizard window showed" >&2; return 1; }
}
# The close box that Wine draws at the caption's right end.
click_close_box() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  xd_geometry "$1"
  xdotool mousemove --window "$1" $((WIDTH - 14)) 11 click 1
}
notice_click() { click_units "$notice" 300 168 "$1" "$2"; }

# Each way out of the notice, by mouse and by keys, goes on to the wizard.
for ending in continue_click continue_enter continue_space close_box alt_f4 escape; do
  notice_start "$ending"
  check "$ending: the notice is shown before the wizard, nothing installed" notice_first
  case "$ending" in
    continue_click) notice_click 228 151 ;;  # "Continue with the Installation >>"
    continue_enter) xd_keys "$notice" Return ;;
    continue_space) xd_keys "$notice" space ;;
    close_box) click_close_box "$notice" ;;
    alt_f4) xd_keys "$notice" alt+F4 ;;
    escape) xd_keys "$notice" Escape ;;
  esac
  check "$ending: the wizard opens after the notice, nothing installed until Finish" wizard_after_notice
  wait "$notice_pid" 2>/dev/null
done
check "the notice in the temporary folder is GlavenPreSetup.exe byte for byte" \
  cmp -s "$temp_folder/GlavenPreSetup.exe" "$bin/GlavenPreSetup.exe"

# The cancel protocol: the event set while the notice shows (as its page's cancel would) ends
# the setup with exit code 1 once the notice has closed, and no wizard is ever shown.
notice_start cancel
check "cancel: the notice is shown before the wizard" notice_first
check "cancel: the installer's event is there to be set" wine "$bin/set_cancel_event.exe"
xd_keys "$notice" Return
check "cancel: no wizard window until setup.exe has ended" no_wizard_until_end
wait "$notice_pid" 2>/dev/null
check "cancel: setup.exe exits with 1" same "$(cat "$notice_work/cancel.code" 2>/dev/null)" 1
check "cancel: nothing installed" test ! -e "$install_folder"
wineserver -k
stop_display
wine_use_prefix "$work/prefix"
