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
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
query() {  # retried: a program started while the prefix restarts is ended with the others
  local out i
  for i in 1 2 3 4 5; do
    if out="$(wine reg query "$@" $reg_view 2>/dev/null)"; then
      tr -d '\r' <<<"$out"
      return 0
    fi
    sleep 0.5
  done
  return 1
}
# The installer's restart goes on after it exits: wait until programs run undisturbed again.
settle() {
  local ready=0 i
  for i in $(seq 60); do
    if [ "$(win cmd /c echo ready)" == ready ]; then ready=$((ready + 1)); else ready=0; fi
    [ "$ready" -ge 3 ] && return 0
    sleep 0.5
  done
  return 1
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
