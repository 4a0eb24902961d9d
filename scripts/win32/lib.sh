# Sourced by scripts/win32/suite.sh: the checks' counters and the helpers the parts share.
# Expects $top, $build, $bin, $fixtures, $work and $reg_view (set by the suite).

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

# What Windows answers, without the carriage returns.
# Through a file, not a pipe: a wineserver that the command starts (after a restart) keeps the
# pipe open for as long as it runs, and the reader would wait for it.
win() {
  local status=0
  wine "$@" 2>/dev/null >"$work/win_out.txt" || status=$?
  tr -d '\r' <"$work/win_out.txt"
  return "$status"
}
_query_answered() { query_out="$(win reg query "$@" $reg_view)"; }
query() {  # retried: a program started while the prefix restarts is ended with the others
  query_out=""
  XD_TIMEOUT=3 xd_until_backoff _query_answered "$@" || return 1
  tr -d '\r' <<<"$query_out"
}
# The installer's restart goes on after it exits: wait until programs run undisturbed again
# (three answers in a row).
_settled_ready=0
_runs_undisturbed() {
  if [ "$(win cmd /c echo ready)" == ready ]; then
    _settled_ready=$((_settled_ready + 1))
  else
    _settled_ready=0
  fi
  [ "$_settled_ready" -ge 3 ]
}
settle() {
  _settled_ready=0
  XD_TIMEOUT=30 xd_until _runs_undisturbed
}
has() { grep -qF -- "$2" <<<"$1"; }
# The row that starts a run in the log: version, mode, and the command line ending as given.
row_of_run() {  # ROW MODE COMMAND_LINE_END
  [[ "$1" == "=== GlavenSetup 1.05.1025: $2; command line: "* && "$1" == *"$3" ]]
}
lacks() { ! grep -qF -- "$2" <<<"$1"; }
same() { [ "$1" == "$2" ]; }
# The verdict of glaven-pack verify is its last line, after the code signature's row.
signature_valid() { same "$(tail -n 1 <<<"$1")" "signature: valid"; }
# run_setup FOLDER OUT ARG...: FOLDER's setup.exe with ARGs, all it prints in OUT, its exit code
# in $code.
run_setup() {
  local folder="$1" out="$2"
  shift 2
  code=0
  (cd "$folder" && wine setup.exe "$@" >"$out" 2>&1) || code=$?
}
# run_test_exe TEST.exe: a test program, its output shown when it fails. Its cases that stay on
# Linux (TEST.linux_only, a gtest filter written by CMake) are left out.
run_test_exe() {
  local name filter=()
  name="$(basename "$1" .exe)"
  if [ -f "${1%.exe}.linux_only" ]; then filter=(--gtest_filter="$(cat "${1%.exe}.linux_only")"); fi
  wine "$1" --gtest_brief=1 "${filter[@]}" >"$work/$name.txt" 2>&1 && return
  tail -40 "$work/$name.txt"
  return 1
}

# ---- The prefix's folders, as its programs are told them ----
# SHGetFolderPath answers from the Shell Folders values; a 64-bit prefix and a 32-bit one
# (WINEARCH=win32) need not lay their folders out alike, so the parts ask the prefix.
shell_folder() {  # shell_folder HKLM|HKCU NAME: the folder's Windows path in the current prefix
  query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders" /v "$2" |
    sed -n "s/^ *$2 \+REG_SZ \+//p"
}
host_path() {  # host_path 'C:\...': where that path of the current prefix lies on this machine
  case "$1" in
    [Cc]:\\*) local rest="${1:3}"; printf '%s\n' "$drive_c/${rest//\\//}" ;;
    *) echo "host_path: not a path on C: $1" >&2; return 1 ;;
  esac
}
program_files() {  # the program-files folder (no "(x86)" twin in either prefix's view)
  query 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir |
    sed -n 's/^ *ProgramFilesDir \+REG_SZ \+//p'
}
all_users_programs() { host_path "$(shell_folder HKLM 'Common Programs')"; }
q7_folder() { host_path "$(program_files)\\Vorantis\\Q7"; }  # the example's install folder
user_app_data() { host_path "$(shell_folder HKCU AppData)"; }

# What an installation of the example left in the current prefix, in a form that both builds
# share: with "log", the setup log (its first row without the program's folder); each installed
# file with its bytes' digest, or, for the files that differ per build or per run (the stand-in
# programs, the run's key), "the package's own NAME" when it has the bytes of that file of the
# configuration folder; the installer's scripts; the shortcuts with their targets; the registry.
installed_state() {  # installed_state CONFIG_FOLDER [log]
  local config="$1" install f menu l key
  if [ "${2:-}" == log ]; then
    tr -d '\r' <"$drive_c/windows/temp/ZentorInstallLog.txt" |
      sed '1s/command line: .*\\setup\.exe /command line: setup.exe /' || echo "no setup log"
  fi
  install="$(host_path "$(program_files)\\Vorantis\\Q7")"
  echo "files:"
  (cd "$install" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f="${f#./}"
    echo "$f $(installed_bytes "$install/$f" "$f" "$config")"
  done
  echo "scripts:"
  (cd "$(user_app_data)" && find VorantisInstaller -type f -exec md5sum {} + | LC_ALL=C sort -k 2)
  echo "shortcuts:"
  menu="$(all_users_programs)"
  (cd "$menu" && find Vorantis | LC_ALL=C sort) || echo "no start-menu folder"
  while read -r l; do
    echo "${l#"$menu"/}"
    lnkinfo "$l" 2>&1 | grep -E 'Local path|Description'
  done < <(find "$menu/Vorantis" -name '*.lnk' 2>/dev/null | LC_ALL=C sort)
  echo "registry:"
  for key in 'HKLM\SOFTWARE\Vorantis' 'HKCU\Software\Vorantis' \
    'HKLM\SYSTEM\CurrentControlSet\Services\TarQ7' 'HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'; do
    query "$key" /s || echo "no key $key"
  done
}
installed_bytes() {  # installed_bytes FILE RELATIVE_PATH CONFIG_FOLDER
  local source
  if cmp -s "$1" "examples/glaven/files/$2"; then md5sum <"$1" | cut -c1-32; return; fi
  for source in "files/$2" "files/${2#temp/}" "$2"; do
    if cmp -s "$1" "$3/$source"; then echo "the package's own $source"; return; fi
  done
  md5sum <"$1" | cut -c1-32
}
