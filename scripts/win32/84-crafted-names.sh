# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- Crafted names and arguments: refused or trimmed as Windows does, one line per row ----
crafted="$work/e2e-crafted"
# crafted_installer NAME: $crafted/setup.exe, one file packed for the install folder as NAME.
crafted_installer() {
  rm -rf "$crafted"
  mkdir -p "$crafted/config"
  echo crafted >"$crafted/config/c.txt"
  printf 'FILE_PACK_SECTION\nc.txt | $(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 | %s | any |\n' "$1" \
    >"$crafted/config/Builder_glaven.txt"
  wine "$bin/glaven-pack.exe" keygen "$crafted/config" --bits 512 >/dev/null 2>&1
  (cd "$crafted/config" && wine "$bin/glaven-pack.exe" build . --output ../setup >/dev/null 2>&1)
}
crafted_log="$drive_c/windows/temp/ZentorInstallLog.txt"
q7="$(q7_folder)"

crafted_installer 'a?.txt'
run_setup "$crafted" "$crafted/out.txt" -silent -norestart
check "a record named a?.txt fails the run" same "$code" 4
check "its failure names the file" \
  has "$(tr -d '\r' <"$crafted_log")" 'CreateFile [C:\Program Files\Vorantis\Q7\a?.txt] failed'

crafted_installer 'b.txt..'
run_setup "$crafted" "$crafted/out.txt" -silent -norestart
check "a record named b.txt.. is written as b.txt" same "$(cat "$q7/b.txt" 2>/dev/null)" crafted

# Arguments arrive as typed (UTF-16), and controls cannot start a line.
rm -f "$crafted_log"
run_setup "$crafted" "$crafted/out.txt" -silent -norestart "Àé" "-x$(printf '\033')y"
first_row="$(head -n 1 "$crafted_log" | tr -d '\r')"
check "a non-ASCII argument reaches the log as typed" \
  has "$first_row" "$(printf '\300\351')"
check "the first row is one line" same "$(grep -c '' "$crafted_log")" "$(grep -c $'\r$' "$crafted_log")"
check "an unknown option is named without its control character" \
  has "$(tr -d '\r' <"$crafted/out.txt")" 'GlavenSetup: unknown option "-x?y" ignored'
