#!/usr/bin/env bash
# The main job: builds everything, builds the example installer, installs it silently on the
# default machine image and shows what the installation did: the setup log of this run, the
# installed files, the shortcuts, the registry values and the machine (its boot count).
# With --wizard it opens the setup wizard of the example installer on your display instead.
# The set-up prints one line per phase and keeps the tools' output in build/demo.log; -v shows
# it all here.
set -euo pipefail
cd "$(dirname "$0")/.."
wizard=0
for arg in "$@"; do
  case "$arg" in
    --wizard) wizard=1 ;;
    -v) GLAVEN_VERBOSE=1 ;;
    *) echo "usage: scripts/demo.sh [--wizard] [-v]" >&2; exit 2 ;;
  esac
done
. scripts/phases.sh
phase_log_start demo
bash scripts/build.sh
export PATH="$PWD/build/bin:$PATH"
out="$PWD/build/demo"

phase "Building the example installer (examples/glaven) into $out" \
  bash examples/build_example.sh "$out"

# --wizard: the interactive installation on the user's display instead of the silent one.
if [ "$wizard" = 1 ]; then
  echo
  echo "== $out/setup.exe (the setup wizard, on display ${DISPLAY:-none})"
  status=0
  "$out/setup.exe" || status=$?
  echo "exit code: $status"
  exit "$status"
fi

log="$(glaven-machine path 'C:\WINDOWS\Temp\ZentorInstallLog.txt')"
before=0
[ -f "$log" ] && before=$(wc -l <"$log")

echo
echo "== $out/setup.exe -silent"
status=0
"$out/setup.exe" -silent || status=$?
echo "exit code: $status"

echo
echo "== Setup log C:\\WINDOWS\\Temp\\ZentorInstallLog.txt (this run)"
[ -f "$log" ] && tail -n +"$((before + 1))" "$log" | tr -d '\r'

echo
echo "== Installed files under C:\\Program Files\\Vorantis\\Q7"
install="$(glaven-machine path 'C:\Program Files\Vorantis\Q7')"
[ -d "$install" ] && (cd "$install" && find . -type f | sed 's|^\./||' | sort)

echo
echo "== Shortcuts (lnkinfo)"
menu="$(glaven-machine path 'C:\Documents and Settings\All Users\Start Menu\Programs\Vorantis\Glaven')"
for link in "$menu"/*.lnk; do
  [ -f "$link" ] || continue
  echo "${link##*/}:"
  lnkinfo "$link" | grep -E "Local path|Description" || true
done

echo
echo "== Registry values written"
for key in 'HKLM\SOFTWARE\Vorantis\Q7' 'HKLM\SYSTEM\CurrentControlSet\Services\TarQ7' \
  'HKCU\Software\Vorantis\Q7' 'HKLM\Software\Vorantis\Q7\Setup' \
  'HKLM\SYSTEM\CurrentControlSet\Services\Npfs\Aliases'; do
  glaven-machine reg query "$key" || true
done

echo
echo "== The machine image"
glaven-machine info | sed -n '1,8p'
exit "$status"
