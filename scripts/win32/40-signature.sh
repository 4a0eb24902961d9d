# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The signature across the sides ----
e2e="$work/e2e"
rm -rf "$e2e"
mkdir -p "$e2e"
cp "$fixtures/product/q7clean_glaven.exe" "$e2e/signed_linux.exe"
cp "$fixtures/product/q7clean_glaven.exe" "$e2e/signed_windows.exe"
keys="$top/testing/fixtures/data/signature"
build/bin/glaven-pack sign "$e2e/signed_linux.exe" --key-folder "$keys" >/dev/null
wine "$bin/glaven-pack.exe" sign "$e2e/signed_windows.exe" --key-folder "$keys" >/dev/null 2>&1
check "a program signed on each side has the same bytes" cmp -s "$e2e/signed_linux.exe" "$e2e/signed_windows.exe"
