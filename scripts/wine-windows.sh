# Sourced by the scripts that run GlavenSetup's programs under Wine: fresh prefixes set up as
# the product's machines are, their servers, an X server of their own for the windows, clicks by
# dialog units. The waits, keys and screenshots are those of testing/view/x_driver.sh.
# Expects $work (a scratch folder).

# shellcheck source=../testing/view/x_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../testing/view/x_driver.sh"

wine_prefixes=()
# wine_new_prefix FOLDER: a fresh prefix in WINEPREFIX (drive_c its C:), set up as the product's machines are:
# Windows XP, no crash dialog, the pipe aliases that XP has and Wine lacks. Its server keeps
# running until wine_finish.
wine_new_prefix() {
  # Made without the 32-bit loader, a prefix never runs 32-bit programs, not even later.
  if [ ! -x /usr/lib/wine/wine ]; then
    echo "wine_new_prefix: the 32-bit Wine loader is missing: run scripts/install_wine32.sh first" >&2
    return 1
  fi
  rm -rf "$1"
  mkdir -p "$1"
  wine_prefixes+=("$1")
  wine_use_prefix "$1"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine' /v Version /d winxp /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  local aliases='HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'
  wine reg add "$aliases" /v lsass /t REG_MULTI_SZ /d 'netlogon\0lsarpc\0samr\0protected_storage' /f >/dev/null 2>&1
  wine reg add "$aliases" /v ntsvcs /t REG_MULTI_SZ /d 'eventlog\0scerpc\0svcctl' /f >/dev/null 2>&1
}
# wine_use_prefix FOLDER: works in the prefix made before.
wine_use_prefix() {
  export WINEPREFIX="$1"
  drive_c="$WINEPREFIX/drive_c"
}

# The prefix's server again, for settings that its running processes hold (the display driver,
# Managed).
wine_restart_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
}

# Wine draws its own frames (Managed=N): keys reach the focused window and answers are not
# seconds late. Takes effect for the prefix's next processes, so its server starts again.
wine_unmanaged_windows() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine_restart_server
}

wine_display_pid=""
# Sets DISPLAY to a fresh Xvfb; stop_display ends it.
start_display() {
  local number_file="$work/display.txt"
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  wine_display_pid=$!
  XD_PID=$wine_display_pid xd_until test -s "$number_file"
  export DISPLAY=":$(tr -d '\n' <"$number_file")"
}
stop_display() {
  [ -z "$wine_display_pid" ] || kill "$wine_display_pid" 2>/dev/null || true
  wine_display_pid=""
  unset DISPLAY
}

# The end of a script: every prefix's server, the display. For its EXIT trap.
wine_finish() {
  local p
  for p in "${wine_prefixes[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done
  stop_display
}

# click_units WINDOW WIDTH HEIGHT X Y: clicks the point X,Y (dialog units) of a dialog whose
# client area is WIDTH x HEIGHT units, at 1.5 pixels a unit (Tahoma 8: 6 x 12 pixels per 4 x 8
# units), inside the frame Wine draws around it.
click_units() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  xd_geometry "$1"
  local border=$(((WIDTH - $2 * 3 / 2) / 2))
  local top=$((HEIGHT - $3 * 3 / 2 - border))
  xdotool mousemove --window "$1" $((border + $4 * 3 / 2)) $((top + $5 * 3 / 2)) click 1
}
