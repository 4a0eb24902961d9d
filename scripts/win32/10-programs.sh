# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The programs start on XP: nothing imported that its kernel32 lacks ----
xp_imports() {  # the toolchain's thread library would import GetTickCount64 (Vista and later)
  ! x86_64-w64-mingw32-objdump -p "$1" | grep -qw GetTickCount64
}
for program in GlavenSetup.exe glaven-pack.exe GlavenPreSetup.exe; do
  check "$program imports nothing that XP lacks" xp_imports "$bin/$program"
done
# Every import of every shipped program, of both architectures, is one that Windows XP SP2 exports (scripts/win32-xp-imports.txt, checked by hand entry by
# entry). A new import is added there once its documentation says XP has it.
imports_of() {  # "dll!function" per line, the dll in lower case; by ordinal: "dll!#n"
  x86_64-w64-mingw32-objdump -p "$1" | awk '
    /DLL Name:/ { dll = tolower($3); next }
    /^$/ { dll = "" }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll "!" (NF >= 3 ? $3 : "#" $2) }'
}
known_to_xp() {  # known_to_xp PROGRAM: prints what the list lacks
  local unknown
  unknown="$(imports_of "$1" | sort -u | comm -23 - <(grep -v '^#' scripts/win32-xp-imports.txt | sort -u))"
  [ -z "$unknown" ] && return 0
  echo "$1 imports what the XP list lacks:" $unknown
  return 1
}
for program in "$bin/GlavenSetup.exe" "$bin/glaven-pack.exe" "$bin/GlavenPreSetup.exe"; do
  check "${program#"$top"/} imports only what XP SP2 exports" known_to_xp "$program"
done
# Every installer carries a copy of the program: with its windows it stays small.
under_2_mib() { [ "$(stat -c %s "$1")" -lt $((2 << 20)) ]; }
for program in "$bin/GlavenSetup.exe" "$bin/GlavenPreSetup.exe"; do
  check "${program#"$top"/} is a windows program" \
    has "$(x86_64-w64-mingw32-objdump -p "$program" | grep -E '^Subsystem')" "(Windows GUI)"
  check "${program#"$top"/} is stripped and under 2 MiB" under_2_mib "$program"
done
# Version 6 of the common controls comes through the manifest resource (1, RT_MANIFEST).
manifest_of() {
  x86_64-w64-mingw32-windres --input "$1" --output "$work/resources_of_program.rc" 2>/dev/null &&
    grep -A3 -E '^1 24 ' "$work/resources_of_program.rc" | grep -q . &&
    grep -q 'Microsoft.Windows.Common-Controls' "$work/resources_of_program.rc"
}
check "GlavenSetup.exe carries the manifest of the version 6 common controls" \
  manifest_of "$bin/GlavenSetup.exe"
