# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- Where the builder reads its sources; a download cut off; no display ----
rows_e2e="$work/e2e-builder-rows"
rm -rf "$rows_e2e"
mkdir -p "$rows_e2e/elsewhere/files"
cp -r examples/glaven "$rows_e2e/config"
cp "$fixtures/product/NDISInst.exe" "$fixtures/product/q7clean_glaven.exe" "$rows_e2e/config/files/"
cp "$fixtures/com_server.dll" "$rows_e2e/config/files/Q7MigrationExt.dll"
wine "$bin/glaven-pack.exe" keygen "$rows_e2e/config" --bits 512 >/dev/null 2>&1
config_w="$(winepath -w "$rows_e2e/config" 2>/dev/null | tr -d '\r')"
elsewhere_w="$(winepath -w "$rows_e2e/elsewhere" 2>/dev/null | tr -d '\r')"

# Built from another folder: the relative sources are looked for there, and the rows say so
# before the first file, then name the full path of the source that is missing.
rows="$(cd "$rows_e2e/elsewhere" && win "$bin/glaven-pack.exe" build ../config --output ../from-elsewhere)"
first_rows="$(head -n 2 <<<"$rows" | cut -c10-)"
check "a build from another folder first says where the sources are read" same "$first_rows" \
  "WARNING source files are read from the current folder $elsewhere_w, not from the builder folder $config_w
INFO packing file [files/GlavenUI.exe] , target path [\$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7], target name [GlavenUI.exe], os [OS_TYPE_PLATFORM_NT]"
check "the missing source is named by its full path" \
  has "$rows" " ERROR $elsewhere_w\\files\\GlavenUI.exe: "
rows="$(cd "$rows_e2e/config" && win "$bin/glaven-pack.exe" build . --output ../setup)"
check "a build in the builder folder says nothing of it" lacks "$rows" "source files are read from"
check "and builds the installer" test -s "$rows_e2e/setup.exe"

# A download cut off: the program and part of its package, or bytes after the program that are
# no package. Said on standard error (no display), exit 2, no builder.
cut_off="The installer file is incomplete or damaged (it may not have been downloaded completely). Download it again."
no_builder="the package builder's window cannot be shown"
program_size="$(stat -c %s "$bin/GlavenSetup.exe")"
setup_size="$(stat -c %s "$rows_e2e/setup.exe")"
mkdir -p "$rows_e2e/cut"
head -c $((setup_size - 10)) "$rows_e2e/setup.exe" >"$rows_e2e/cut/without_end.exe"
head -c $((program_size + (setup_size - program_size) / 2)) "$rows_e2e/setup.exe" >"$rows_e2e/cut/half.exe"
{ cat "$bin/GlavenSetup.exe"; printf 'x'; } >"$rows_e2e/cut/one_byte_more.exe"
for f in without_end half one_byte_more; do
  code=0
  out="$(cd "$rows_e2e/cut" && wine "$f.exe" 2>&1 | tr -d '\r')" || true
  (cd "$rows_e2e/cut" && wine "$f.exe" >/dev/null 2>&1) || code=$?
  check "$f: the download is said to be incomplete" has "$out" "$cut_off"
  check "$f: no builder" lacks "$out" "$no_builder"
  check "$f: exit code 2" same "$code" 2
done
# Code-signed after it was built, the bare program carries a certificate table after its
# sections: that is no damage, it stays the builder.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Glaven-test \
  -keyout "$rows_e2e/code.key" -out "$rows_e2e/code.crt" 2>/dev/null
osslsigncode sign -certs "$rows_e2e/code.crt" -key "$rows_e2e/code.key" -n "Glaven Setup" \
  -in "$bin/GlavenSetup.exe" -out "$rows_e2e/cut/signed_builder.exe" >/dev/null 2>&1 || true
out="$(cd "$rows_e2e/cut" && wine signed_builder.exe 2>&1 | tr -d '\r')" || true
check "the code-signed program without a package is the builder" has "$out" "$no_builder"
check "and is not called damaged" lacks "$out" "$cut_off"

# No display at all: the wizard's message reaches standard error.
code=0
out="$(cd "$rows_e2e" && wine setup.exe 2>&1 | tr -d '\r')" || true
(cd "$rows_e2e" && wine setup.exe >/dev/null 2>&1) || code=$?
check "without a display the installer says why on standard error" \
  has "$out" "Setup cannot create its wizard window"
check "and exits with 2" same "$code" 2
