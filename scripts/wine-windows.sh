# Sourced by the scripts that work GlavenSetup's windows under Wine from outside, as a person
# would: an X server of their own, windows found by exact title, clicks by dialog units.
# Expects $work (a scratch folder).

wine_display_pid=""
# Sets DISPLAY to a fresh Xvfb; stop_display ends it.
start_display() {
  local number_file="$work/display.txt" i
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  wine_display_pid=$!
  for i in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '\n' <"$number_file")"
}
stop_display() {
  [ -z "$wine_display_pid" ] || kill "$wine_display_pid" 2>/dev/null || true
  wine_display_pid=""
  unset DISPLAY
}

# Wine draws its own frames (Managed=N): keys reach the focused window and answers are not
# seconds late. Takes effect for the prefix's next processes, so its server starts again.
wine_unmanaged_windows() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
}

# wait_window TITLE [SECONDS]: prints the id of a window with exactly that title (30 s at most).
wait_window() {
  local id i
  for i in $(seq $((${2:-30} * 4))); do
    id="$(xdotool search --name "^$1\$" 2>/dev/null | head -1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  echo "no window titled $1" >&2
  return 1
}

# wait_focus WINDOW: until the window has the keyboard focus (30 s at most).
wait_focus() {
  local i
  for i in $(seq 120); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ] && return 0
    sleep 0.25
  done
  return 1
}

# wait_gone WINDOW: until the window is closed (30 s at most).
wait_gone() {
  local i
  for i in $(seq 120); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}

# wait_file PATH: until the file is there and not empty (30 s at most).
wait_file() {
  local i
  for i in $(seq 120); do [ -s "$1" ] && return 0; sleep 0.25; done
  return 1
}

# click_units WINDOW WIDTH HEIGHT X Y: clicks the point X,Y (dialog units) of a dialog whose
# client area is WIDTH x HEIGHT units, at 1.5 pixels a unit (Tahoma 8: 6 x 12 pixels per 4 x 8
# units), inside the frame Wine draws around it.
click_units() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local border=$(((WIDTH - $2 * 3 / 2) / 2))
  local top=$((HEIGHT - $3 * 3 / 2 - border))
  xdotool mousemove --window "$1" $((border + $4 * 3 / 2)) $((top + $5 * 3 / 2)) click 1
}
