#!/usr/bin/env bash
# Writes the seed corpora of fuzz/corpus/ from the example configuration folder and the test
# fixtures (run once after a change of the formats; the seeds are kept in the tree).
# Needs a build in build/ (glaven-pack, glaven-machine). Usage: fuzz/make_seeds.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="${GLAVEN_BUILD_DIR:-$top/build}/bin"
corpus="$top/fuzz/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export GLAVEN_MACHINE="$work/machine"

# Scripts: the example's three, and the test fixtures' scripts of both flavours.
cp "$top/examples/glaven/Builder_glaven.txt" "$corpus/builder_script/example_builder.txt"
cp "$top/examples/glaven/Builder_glaven.txt" "$corpus/setup_script/example_builder.txt"
cp "$top/examples/glaven/setup.txt" "$corpus/setup_script/example_setup.txt"
cp "$top/examples/glaven/rollback.txt" "$corpus/setup_script/example_rollback.txt"
printf '%s\r\n' '* Glaven builder script' '' 'FILE_PACK_SECTION' \
  '  C:\build\GlavenUI.exe 	|	$(CSIDL_PROGRAM_FILES)\Vorantis\Q7 | GlavenUI.exe | any |  ' \
  'C:\build\tarve2k.sys | $(CSIDL_SYSTEM)\drivers | tarve.sys | w2k |' \
  'File_Pack_Section' 'C:\build\tarvexp.sys|$(CSIDL_SYSTEM)\drivers|tarve.sys|wxp|' \
  > "$corpus/builder_script/fixture_sections.txt"
printf '%s\n' 'REGISTRY_SECTION' 'CREATEKEY | HKLM | SYSTEM\CurrentControlSet\Services\TarQ7 |' \
  'SETVALUE | HKLM | SYSTEM\CurrentControlSet\Services\TarQ7 | DWORD | NonPagedPoolSize | 4294967295 | OS_TYPE_W2K |' \
  'SETVALUE | HKLM | SYSTEM\CurrentControlSet\Services\TarQ7 | STRING | Group | FSFilter Infrastructure | OS_TYPE_WINXP | filter |' \
  'SETVALUE | HKLM | SYSTEM\CurrentControlSet\Services\TarQ7 | BINARY | DeviceAccess | 60,ea,0,0 |' \
  'SETVALUE | HKCU | Software\Vorantis | STRING | Path | $(CSIDL_APPDATA)\x$(csidl_system) |' \
  'SHORTCUTS_SECTION' 'a|b|c|d|' 'MIGRATION_SECTION' 'x|' 'y|' \
  > "$corpus/setup_script/fixture_registry.txt"

# .reg files: the image's own keys as Windows writes them, and the older 8-bit form.
"$bin/glaven-machine" init >/dev/null
"$bin/glaven-machine" reg add 'HKLM\SOFTWARE\Seed' /v Blob /t REG_BINARY /d 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f /f >/dev/null
"$bin/glaven-machine" reg add 'HKLM\SOFTWARE\Seed' /v List /t REG_MULTI_SZ /d 'a\0b' /f >/dev/null
"$bin/glaven-machine" reg add 'HKLM\SOFTWARE\Seed\Sub' /v Start /t REG_DWORD /d 10 /f >/dev/null
"$bin/glaven-machine" reg export 'HKLM\SOFTWARE\Seed' "$corpus/reg_file/seed_export.reg" /y >/dev/null
printf '%s\n' 'REGEDIT4' '' '; a comment' '[-HKEY_LOCAL_MACHINE\SOFTWARE\Old]' \
  '[HKEY_LOCAL_MACHINE\SOFTWARE\Keep]' '"gone"=-' $'"caf\xE9"="cr\xE8me"' '"list"=hex(7):61,00,62,00,00' \
  '@="top"' '"Path"="C:\\a \"b\""' > "$corpus/reg_file/fixture_regedit4.reg"

# Packages: the example folder with a tiny program part (every record kind the example has),
# one record per OS code, a signed program without records, and a plain program.
stub="$work/stub.exe"
printf '#!/bin/sh\nexit 0\n' > "$stub"
config="$work/glaven"
cp -r "$top/examples/glaven" "$config"
printf 'shell extension stand-in\n' > "$config/files/Q7MigrationExt.dll"
"$bin/glaven-pack" keygen "$config" --bits 512 >/dev/null
(cd "$config" && "$bin/glaven-pack" build . --output "$corpus/package/example.exe" --stub "$stub" >/dev/null)
oscodes="$work/oscodes"
mkdir -p "$oscodes"
cp "$config/private_key" "$oscodes/"
printf 'w2k\n' > "$oscodes/a"; printf 'wxp\n' > "$oscodes/b"; printf 'any\n' > "$oscodes/c"
printf '%s\n' 'FILE_PACK_SECTION' 'a|$(CSIDL_SYSTEM)\drivers|tarve.sys|w2k|' \
  'b|$(CSIDL_SYSTEM)\drivers|tarve.sys|wxp|' 'c|$(CSIDL_PROGRAM_FILES)\Vorantis\Q7\|c.txt|any|' \
  > "$oscodes/Builder_glaven.txt"
(cd "$oscodes" && "$bin/glaven-pack" build . --output "$corpus/package/oscodes.exe" --stub "$stub" >/dev/null)
long="$(printf 'LongFolderName%.0s' $(seq 1 24))"
printf '%s\n' 'FILE_PACK_SECTION' "c|\$(CSIDL_PROGRAM_FILES)\\$long|c.txt|any|" > "$oscodes/Builder_glaven.txt"
(cd "$oscodes" && "$bin/glaven-pack" build . --output "$corpus/package/long_name.exe" --stub "$stub" >/dev/null)
cp "$stub" "$corpus/package/signed_only.exe"
"$bin/glaven-pack" sign "$corpus/package/signed_only.exe" --key-folder "$config" >/dev/null
cp "$stub" "$corpus/package/plain.exe"
# A Windows installer code-signed after it was built: the package lies before the certificate
# table (osslsigncode, with a throwaway certificate).
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=seed -keyout "$work/code.key" \
  -out "$work/code.crt" 2>/dev/null
printf '%s\n' 'FILE_PACK_SECTION' 'a|$(CSIDL_SYSTEM)\drivers|tarve.sys|w2k|' 'c|$(CSIDL_WINDOWS)|c.txt|any|' \
  > "$oscodes/Builder_glaven.txt"
(cd "$oscodes" && "$bin/glaven-pack" build . --output "$work/windows.exe" \
  --stub "${GLAVEN_BUILD_DIR:-$top/build}/fixtures/windows_program.exe" >/dev/null)
osslsigncode sign -certs "$work/code.crt" -key "$work/code.key" -in "$work/windows.exe" \
  -out "$corpus/package/code_signed.exe" >/dev/null
ls -l "$corpus"/*
