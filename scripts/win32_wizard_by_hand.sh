# Sourced by test-win32.sh and screenshots-win32.sh: the Windows wizard driven from outside as a
# person would, under Wine on an X server of its own (start_display of wine-windows.sh): windows
# found by their exact titles, keys through XTest (xdotool), screenshots of each page
# (imagemagick). Waits for what the person would wait for, never a fixed time.

# The window whose title is exactly $1, within 30 seconds.
window_titled() {
  local id i
  for i in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled \"$1\" appeared; the windows shown:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  \"$(xdotool getwindowname "$id")\"" >&2
  done
  [ -n "${shots:-}" ] && import -window root "$shots/screen_at_failure.png" 2>/dev/null
  return 1
}
window_gone() {  # window_gone ID: within 30 seconds
  local i
  for i in $(seq 300); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window $1 did not close" >&2
  return 1
}
# A screenshot of window $2 as $1.png in $shots, once two in a row are alike (painted).
shot() {
  local name="$1" window="$2" i
  local file="$shots/$name.png" previous="$shots/.$name.previous.png"
  for i in $(seq 50); do
    import -window "$window" -define png:exclude-chunks=date,time "$file" 2>/dev/null || return 1
    if [ -f "$previous" ] && cmp -s "$file" "$previous"; then
      rm -f "$previous"
      return 0
    fi
    cp "$file" "$previous"
    sleep 0.2
  done
  rm -f "$previous"
  echo "window $window did not settle for $name.png" >&2
  return 1
}
# Keys for the window $1: focus it as a click would, then type.
keys_to() {
  local window="$1"
  shift
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
  xdotool key --delay 50 "$@"
}

# wizard_by_hand SETUP_EXE SHOTS ANSWER: installs with the wizard of SETUP_EXE (built with
# NDISInst_hold.exe as its filter installer) in the current WINEPREFIX, screenshots in SHOTS:
# license, exit_question, accepted, summary, progress (while the run holds in the filter
# installer), done, restart. ANSWER (yes or no) answers the restart question. The exit code of
# the installer lands in SHOTS/exit_code.txt. GLAVEN_COMDLL_MARK must name the file that the
# shell extension writes when it registers.
wizard_by_hand() {
  local setup="$1" answer="$3"
  shots="$2"
  mkdir -p "$shots"
  rm -f "$shots/screen_at_failure.png"
  local drive_c="$WINEPREFIX/drive_c"
  rm -f "$drive_c/filter_started.txt" "$drive_c/filter_release.txt" "$GLAVEN_COMDLL_MARK"
  (cd "$(dirname "$setup")" && wine "$(basename "$setup")" >"$shots/stdout.txt" 2>"$shots/stderr.txt"
   echo $? >"$shots/exit_code.txt") &
  local runner=$!
  local wizard box i
  wizard="$(window_titled "Vorantis - Glaven Setup")" || return 1
  shot license "$wizard" || return 1

  # Escape asks before leaving; No goes on.
  keys_to "$wizard" Escape
  box="$(window_titled GlavenSetup)" || return 1
  shot exit_question "$box" || return 1
  keys_to "$box" alt+n
  window_gone "$box" || return 1

  keys_to "$wizard" alt+a
  shot accepted "$wizard" || return 1
  keys_to "$wizard" Return  # in the page: Next
  shot summary "$wizard" || return 1
  keys_to "$wizard" Return  # the keyboard is on Finish
  for i in $(seq 600); do [ -e "$drive_c/filter_started.txt" ] && break; sleep 0.1; done
  [ -e "$drive_c/filter_started.txt" ] || { echo "the run did not reach the filter installer" >&2; return 1; }
  shot progress "$wizard" || return 1
  : >"$drive_c/filter_release.txt"

  # The shell extension registers last; the final row follows at once.
  for i in $(seq 600); do [ -e "$GLAVEN_COMDLL_MARK" ] && break; sleep 0.1; done
  [ -e "$GLAVEN_COMDLL_MARK" ] || { echo "the run did not register the shell extension" >&2; return 1; }
  shot done "$wizard" || return 1
  # OK: Enter in the page, taken once the run has returned (before, the page ignores it). Each
  # press waits for the box, so that no press lands in it.
  local attempt
  box=""
  for attempt in $(seq 20); do
    keys_to "$wizard" Return
    for i in $(seq 15); do
      box="$(xdotool search --onlyvisible --name '^GlavenSetup$' 2>/dev/null | head -1)"
      [ -n "$box" ] && break 2
      sleep 0.1
    done
  done
  box="$(window_titled GlavenSetup)" || return 1
  shot restart "$box" || return 1
  if [ "$answer" == yes ]; then keys_to "$box" alt+y; else keys_to "$box" alt+n; fi
  wait "$runner"
}
