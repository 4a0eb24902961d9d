# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The builder dialog from outside, as a person works it ----
# An X server of its own; Wine draws its own frames (Managed=N) so that keys reach the focused
# window at once. Build, No to the signing question, a name typed into the save dialog; the
# Linux glaven-pack then verifies what was written.
builder_click() { click_units "$1" 420 268 "$2" "$3"; }  # the builder's template is 420 x 268
start_display
wine_new_prefix "$work/prefix-builder"
wine_unmanaged_windows
builder_e2e="$work/e2e-builder"
rm -rf "$builder_e2e"
mkdir -p "$builder_e2e"
prepare_config "$builder_e2e/config" NDISInst.exe
rm -f "$builder_e2e/setup.exe"
(cd "$builder_e2e/config" && exec wine "$bin/GlavenSetup.exe" >"$builder_e2e/builder_out.txt" 2>&1) &
builder_pid=$!
built=""
if dialog="$(xd_window 'Glaven Setup')"; then
  builder_click "$dialog" 381 168 || true  # Build
  if box="$(xd_window GlavenSetup)"; then
    xdotool key n || true
    if chooser="$(xd_window 'Save As')"; then
      xdotool type --delay 20 built || true
      xdotool key Return || true
      xd_written "$builder_e2e/config/built.exe" && built=yes
    fi
  fi
  # The system menu's About item, from the keyboard: the last item (Wine puts its own "About
  # Wine" with the same mnemonic above it). Keys only once the Build has ended (the dialog drawn
  # and still) and the dialog has the keyboard: Wine does not always give it back after the save
  # dialog, and then a click on an empty spot of the dialog does, as for a person. The item is
  # chosen once the menu shows.
  xd_settled "$dialog" || true
  XD_TIMEOUT=5 xd_focused "$dialog" || { builder_click "$dialog" 100 250 && xd_focused "$dialog"; } || true
  screen="$(xd_snap root)" || true
  xdotool key alt+space || true
  xd_changed root "$screen" || true
  xdotool key Up Return || true
  if about="$(xd_window 'About ZentorSetup')"; then
    xdotool key Return || true
    xd_closed "$about" && about=yes
  fi
  builder_click "$dialog" 334 255 || true  # OK
fi
check "the builder dialog's Build writes the installer under the typed name" test -n "$built"
check "the About item of the system menu opens the About box" same "${about:-}" yes
check "OK closes the builder dialog" xd_ended "$builder_pid"
kill "$builder_pid" 2>/dev/null || true
check "No to the question signs nothing in the current folder" test ! -e "$builder_e2e/config/q7clean_glaven.exe"
check "the Linux glaven-pack verifies the builder dialog's installer" signature_valid \
  "$(build/bin/glaven-pack verify "$builder_e2e/config/built.exe" --public-key "$builder_e2e/config" 2>&1 || true)"
stop_display
