# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The builder dialog from outside, as a person works it ----
# An X server of its own; Wine draws its own frames (Managed=N) so that keys reach the focused
# window at once. Build, No to the signing question, a name typed into the save dialog; the
# Linux glaven-pack then verifies what was written.
start_display
wine_new_prefix "$work/prefix-builder"
wine_unmanaged_windows
builder_e2e="$work/e2e-builder"
rm -rf "$builder_e2e"
mkdir -p "$builder_e2e"
prepare_config "$builder_e2e/config" NDISInst.exe
rm -f "$builder_e2e/setup.exe"
builder_walk "$builder_e2e/config" || true
builder_pid="$walk_pid" built="$walk_built" about="$walk_about"
check "the builder dialog's Build writes the installer under the typed name" test -n "$built"
check "the About item of the system menu opens the About box" same "${about:-}" yes
check "OK closes the builder dialog" xd_ended "$builder_pid"
kill "$builder_pid" 2>/dev/null || true
check "No to the question signs nothing in the current folder" test ! -e "$builder_e2e/config/q7clean_glaven.exe"
check "the Linux glaven-pack verifies the builder dialog's installer" signature_valid \
  "$(build/bin/glaven-pack verify "$builder_e2e/config/built.exe" --public-key "$builder_e2e/config" 2>&1 || true)"
stop_display
