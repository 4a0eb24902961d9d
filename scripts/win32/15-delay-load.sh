# Part of the Wine suite (scripts/win32/suite.sh); sourced, shares its variables.
# ---- The DLLs of the windows are loaded at their first call, not at the start ----
# Delay-loaded functions are not in the import table that 10-programs.sh reads: each one that
# cmake/delay_load/ lists is on XP's list too.
delayed_known_to_xp() {
  local def dll unknown
  for def in cmake/delay_load/*.def; do
    dll="$(basename "$def" .def).dll"
    sed -n '/^EXPORTS/,$p' "$def" | tail -n +2 | sed 's/@[0-9]*$//' | sed "s/^/$dll!/"
  done | sort -u | comm -23 - <(grep -v '^#' scripts/win32-xp-imports.txt | sort -u) >"$work/delayed_unknown"
  [ ! -s "$work/delayed_unknown" ] && return 0
  echo "delay-loaded, not on the XP list:" $(cat "$work/delayed_unknown")
  return 1
}
check "every delay-loaded function is one that XP SP2 exports" delayed_known_to_xp
# A function missing from its DLL's list links that DLL at the start again.
delayed_dlls_imported() {  # PROGRAM: prints the delayed DLLs that its import table names
  x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print tolower($3) }' |
    grep -xE 'comctl32\.dll|comdlg32\.dll|winmm\.dll|shell32\.dll'
}
check "GlavenSetup.exe loads none of the windows' DLLs at its start" \
  same "$(delayed_dlls_imported "$bin/GlavenSetup.exe")" ""
# What a run that shows no window loads, in the program's own thread (not Wine's launcher's).
loaded_by() {  # PROGRAM ARGUMENT...: the DLLs that the program loads, in lower case
  WINEDEBUG=+loaddll wine "$@" </dev/null 2>&1 >/dev/null | tr 'A-Z' 'a-z' |
    awk -v exe="\\$(basename "$1" | tr 'A-Z' 'a-z')\"" '
      index($0, exe) && /loaded l"/ { split($0, f, ":"); tid = f[1] }
      tid != "" && index($0, tid ":") == 1 && /loaded l"/ { print }' |
    sed 's/.*loaded l"\([^"]*\)".*/\1/; s/.*\\//'
}
help_dlls="$(loaded_by "$bin/GlavenSetup.exe" /?)"
for dll in comctl32.dll comdlg32.dll winmm.dll shell32.dll uxtheme.dll; do
  check "GlavenSetup.exe /? does not load $dll" lacks "$help_dlls" "$dll"
done
