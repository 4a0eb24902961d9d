# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The example installer code-signed after it was built (the release order) ----
# A throwaway certificate made here; the signed installer must install what the unsigned one did.
signed="$work/e2e-signed"
rm -rf "$signed"
mkdir -p "$signed"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Glaven-test \
  -keyout "$signed/code.key" -out "$signed/code.crt" 2>/dev/null
osslsigncode sign -certs "$signed/code.crt" -key "$signed/code.key" -n "Glaven Setup" \
  -in "$e2e/setup.exe" -out "$signed/setup.exe" >/dev/null 2>&1 || true
check "osslsigncode signs the installer" test -s "$signed/setup.exe"
check "osslsigncode verify accepts it" \
  osslsigncode verify -CAfile "$signed/code.crt" "$signed/setup.exe" >/dev/null 2>&1
without_code_signature() { grep -v '^code signature: '; }
unsigned_list="$(build/bin/glaven-pack list "$e2e/setup.exe" 2>&1 || true)"
signed_list="$(build/bin/glaven-pack list "$signed/setup.exe" 2>&1 || true)"
check "glaven-pack list finds the package before the certificate table" \
  same "$(without_code_signature <<<"$signed_list")" "$(without_code_signature <<<"$unsigned_list")"
check "glaven-pack list names the certificate table" \
  has "$signed_list" "code signature: Authenticode certificate table, "
check "the Linux glaven-pack verifies the package's signature" \
  signature_valid "$(build/bin/glaven-pack verify "$signed/setup.exe" --public-key "$e2e/config" 2>&1 || true)"
check "the Windows glaven-pack verifies it too" \
  signature_valid "$(cd "$signed" && win "$bin/glaven-pack.exe" verify setup.exe --public-key ../e2e/config || true)"

wine_new_prefix "$work/prefix-signed"
GLAVEN_COMDLL_MARK="$signed/registered.txt" run_setup "$signed" /dev/null -silent
check "the signed setup.exe -silent exits with 0" same "$code" 0
check "the prefix is back after the restart" settle
installed_state "$e2e/config" log >"$signed/signed_state.txt"
check "the signed installer installs exactly what the unsigned one does" \
  diff -u "$e2e/silent_state.txt" "$signed/signed_state.txt"
check "the signed installer registered the shell extension once" \
  same "$(cat "$signed/registered.txt" 2>/dev/null)" DllRegisterServer
# The next block looks at the first prefix again.
wine_use_prefix "$work/prefix"
