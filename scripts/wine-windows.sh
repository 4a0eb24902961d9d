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

# Dialogs here are drawn by Wine at 1.5 pixels a dialog unit, inside its own frame.
XD_UNIT_PIXELS=3/2
click_units() { xd_click_units "$@"; }  # WINDOW WIDTH HEIGHT X Y

# shoot_around WINDOW FILE: the screen around a window, for what opens beside it (a menu).
shoot_around() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  xd_geometry "$1"
  xd_shot root "$2.root.png"
  convert "$2.root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  rm -f "$2.root.png"
}

# The package builder worked as a person works it, on the display of start_display in a prefix
# that draws its own frames: GlavenSetup.exe ($bin, without a package: the builder) started in
# folder $1, Build, No to the signing question, "built" typed into the save dialog, the About box
# from the system menu, OK. With $2, a screenshot of each step lands there (builder*.png). Sets
# walk_built and walk_about (yes when the installer was written, when the About box came and
# went) and walk_pid (the program's process); its output goes to $1/builder_out.txt.
builder_click() { click_units "$1" 420 268 "$2" "$3"; }  # the builder's template is 420 x 268
_walk_shot() { [ -z "$walk_shots" ] || xd_shot "$1" "$walk_shots/$2"; }
builder_walk() {
  local config="$1" dialog box chooser screen about
  walk_shots="${2:-}" walk_built="" walk_about=""
  (cd "$config" && exec wine "$bin/GlavenSetup.exe" >"$config/builder_out.txt" 2>&1) &
  walk_pid=$!
  dialog="$(xd_window 'Glaven Setup')" || return 1
  _walk_shot "$dialog" builder.png
  builder_click "$dialog" 381 168 || true  # Build
  if box="$(xd_window GlavenSetup)"; then
    _walk_shot "$box" builder_question.png
    xdotool key n || true
    if chooser="$(xd_window 'Save As')"; then
      xdotool type --delay 20 built || true
      _walk_shot "$chooser" builder_save.png
      xdotool key Return || true
      xd_written "$config/built.exe" && walk_built=yes
    fi
  fi
  # The system menu's About item, from the keyboard: the last item (Wine puts its own "About
  # Wine" with the same mnemonic above it). Keys only once the Build has ended (the dialog drawn
  # and still) and the dialog has the keyboard: Wine does not always give it back after the save
  # dialog, and then a click on an empty spot of the dialog does, as for a person. The item is
  # chosen once the menu shows.
  xd_settled "$dialog" || true
  _walk_shot "$dialog" builder_after_build.png
  XD_TIMEOUT=5 xd_focused "$dialog" || { builder_click "$dialog" 100 250 && xd_focused "$dialog"; } || true
  screen="$(xd_snap root)" || true
  xdotool key alt+space || true
  xd_changed root "$screen" || true
  [ -z "$walk_shots" ] || shoot_around "$dialog" "$walk_shots/builder_system_menu.png"
  xdotool key Up Return || true
  if about="$(xd_window 'About ZentorSetup')"; then
    _walk_shot "$about" builder_about.png
    xdotool key Return || true
    xd_closed "$about" && walk_about=yes
  fi
  builder_click "$dialog" 334 255 || true  # OK
}
