#!/usr/bin/env bash
# One build's Wine suite: suite.sh ARCH [PART...]. Runs the parts (scripts/win32/NN-*.sh, all of
# them in order unless named) against build-win32/ (x86_64, in a 64-bit prefix) or
# build-win32-i686/ (i686, in a WINEARCH=win32 prefix shaped like XP), and always ends with one
# summary line: "win32 ARCH: N passed, M failed". Its exit code says whether every check passed.
# No set -e: a command that fails outside a check must not end the suite before its summary.
set -uo pipefail
cd "$(dirname "$0")/../.."
top="$PWD"
arch="$1"
shift
case "$arch" in
  x86_64) build="$top/build-win32" ;;
  i686) build="$top/build-win32-i686" ;;
  *) echo "suite.sh: ARCH is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac
bin="$build/bin"
fixtures="$build/fixtures"
work="$build/wine"
mkdir -p "$work"
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all
# No downloads of the .NET and HTML engines while a prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# With the 32-bit Wine installed, /usr/bin/wine runs the 32-bit reg.exe, which reads the 32-bit
# view of a 64-bit prefix's registry: the 64-bit programs' values are read in the 64-bit view.
reg_view=""
if [ "$arch" == x86_64 ]; then
  export WINEARCH=win64
  reg_view=/reg:64
else
  export WINEARCH=win32
fi

# shellcheck source=../wine-windows.sh
source scripts/wine-windows.sh
# shellcheck source=lib.sh
source scripts/win32/lib.sh
summary() {
  wine_finish
  echo "win32 $arch: $passed passed, $failed failed"
}
trap summary EXIT

wine_new_prefix "$work/prefix"
# Asked before the installer's restart, which the next command could meet halfway.
appdata="$(win cmd /c 'echo %APPDATA%')"
check "the user's application data folder is known" test -n "$appdata"

if [ $# -eq 0 ]; then
  set -- scripts/win32/[0-9][0-9]-*.sh
else
  set -- "${@/#/scripts/win32/}"
fi
for part in "$@"; do
  # shellcheck disable=SC1090
  source "$part"
done
[ "$failed" -eq 0 ]
