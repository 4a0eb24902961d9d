#!/usr/bin/env bash
# Our builder and installer next to the general tools that do the same work on the same
# payloads, paired: tar and cp on Linux; under Wine, the start of a Windows program
# (cmd /c exit, the floor of any run) and Windows' own xcopy of the payload folder.
# Prints one table: the work, our median, the peer's median, and the median of the ratios of
# the pairs (ours / peer), with the machine's load.
#
#   bench/peers_bench.sh [--runs N] [--sizes "1 1000"] [--big] [--no-wine] [--arch i686]
#                        [--baseline WIN32_BUILD] [--menubuilder] [WORK_FOLDER]
#
# Payloads: N files of 4 KiB in at most 100 folders for each size, and with --big one file of
# 1 GiB (about 10 GiB of disk while it runs). --no-wine leaves out the Wine rows; --arch i686
# runs them with the 32-bit build (build-win32-i686/) in a 32-bit prefix, as the suite does.
# --baseline adds Wine rows that pair our build with another Windows build of the same arch
# (an earlier one), on the same payloads. Wine's shortcut helper (winemenubuilder, a process
# started for each shortcut saved, which Windows does not have) is off unless --menubuilder.
# Installs the Debian packages it needs (apt-get; never run by CI). Needs the Linux build in
# build/ and, for the Wine rows, the Windows one (scripts/build-win32.sh).
# WORK_FOLDER (default a new folder under $TMPDIR or /tmp) is removed at the end.
set -euo pipefail
runs=7
sizes="1 1000"
big=no
wine_rows=yes
arch=x86_64
baseline=
menubuilder=no
work=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --big) big=yes; shift ;;
    --no-wine) wine_rows=no; shift ;;
    --arch) arch=$2; shift 2 ;;
    --baseline) baseline=$(cd "$2" && pwd); shift 2 ;;
    --menubuilder) menubuilder=yes; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "peers_bench.sh: unknown option $1" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done

top=$(cd "$(dirname "$0")/.." && pwd)
build=${GLAVEN_BUILD_DIR:-$top/build}
case "$arch" in
  x86_64) win=${GLAVEN_WIN32_BUILD_DIR:-$top/build-win32}; wine_arch=win64 reg_view=/reg:64 ;;
  i686) win=${GLAVEN_WIN32_BUILD_DIR:-$top/build-win32-i686}; wine_arch=win32 reg_view= ;;
  *) echo "peers_bench.sh: --arch is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac
packages=(tar coreutils time bc)
[ "$wine_rows" = yes ] && packages+=(wine wine64)
bash "$top/scripts/install_packages.sh" "${packages[@]}"
for tool in glaven-pack glaven-machine GlavenSetup; do
  [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool: build first" >&2; exit 1; }
done
if [ "$wine_rows" = yes ] && [ ! -f "$win/bin/GlavenSetup.exe" ]; then
  echo "missing $win/bin/GlavenSetup.exe: run scripts/build-win32.sh, or give --no-wine" >&2
  exit 1
fi
if [ -n "$baseline" ] && [ ! -f "$baseline/bin/GlavenSetup.exe" ]; then
  echo "missing $baseline/bin/GlavenSetup.exe (--baseline)" >&2
  exit 1
fi
export PATH="$build/bin:$PATH"
source "$top/bench/paired.sh"
source "$top/bench/bench_script.sh"
if [ -z "$work" ]; then work=$(mktemp -d "${TMPDIR:-/tmp}/glaven-peers.XXXXXX"); else mkdir -p "$work"; fi
work=$(cd "$work" && pwd)
export GLAVEN_MACHINE="$work/machine"
pair_init "$work"
table=$work/table.txt
: >"$table"
row() {  # WORK PEER: the last pair, ours as B
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$PAIR_B" "$2" "$PAIR_A" "$PAIR_RATIO" >>"$table"
}
cleanup() {
  [ "$wine_rows" = yes ] && WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# ---- Payloads and the packages of each tool ----
make_payload() {  # NAME COUNT
  local d per=$(( $2 < 100 ? $2 : $2 / 100 ))
  for d in $(seq -w 0 $(( $2 / per - 1 ))); do
    mkdir -p "$work/$1/payload/d$d"
    head -c $((4096 * per)) /dev/urandom |
      split -b 4096 -a 4 -d --additional-suffix=.bin - "$work/$1/payload/d$d/f"
  done
}
# Our configuration folder: the payload and what a full installation needs to succeed, with the
# stand-in programs of the build given (Linux or Windows fixtures).
make_config() {  # NAME PRODUCT_PROGRAMS COM_DLL TAG: into NAME/config-TAG
  local config="$work/$1/config-$4"
  mkdir -p "$config"
  ln -s "$work/$1/payload" "$config/payload"
  fill_bench_config "$config" "$2" "$3"
}
names=
for n in $sizes; do
  echo "preparing $n files of 4 KiB ..." >&2
  make_payload "p$n" "$n"
  names="$names p$n"
done
if [ "$big" = yes ]; then
  echo "preparing one file of 1 GiB ..." >&2
  mkdir -p "$work/big/payload"
  head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/big/payload/big.bin"
  names="$names big"
fi
for name in $names; do
  make_config "$name" "$top/testing/fixtures/product" "$build/fixtures/com_server.dll" linux
  [ "$wine_rows" = yes ] &&
    make_config "$name" "$win/fixtures/product" "$win/fixtures/com_server.dll" windows
done
label() {
  case $1 in big) echo "1 GiB" ;; p1) echo "1 file of 4 KiB" ;; *) echo "${1#p} x 4 KiB" ;; esac
}

echo "== $(pair_load)"
# ---- Building ----
for name in $names; do
  d="$work/$name"
  echo "building $(label "$name") ..." >&2
  ours="cd '$d/config-linux' && glaven-pack build . --output '$d/setup' >/dev/null"
  pair "$runs" "rm -f '$d/out.tar'" "tar -cf '$d/out.tar' -C '$d' payload" "rm -f '$d/setup.exe'" "$ours"
  row "build $(label "$name")" "tar -cf"
  if [ "$wine_rows" = yes ]; then
    (cd "$d/config-windows" && glaven-pack build . --output "$d/win-setup" \
      --stub "$win/bin/GlavenSetup.exe" >/dev/null)
    if [ -n "$baseline" ]; then
      (cd "$d/config-windows" && glaven-pack build . --output "$d/base-setup" \
        --stub "$baseline/bin/GlavenSetup.exe" >/dev/null)
    fi
  fi
done

# ---- Installing on Linux ----
log_path='C:\WINDOWS\Temp\ZentorInstallLog.txt'
# Looked up once: the image is made again at the same place before each run, and the tool's own
# start would count against ours.
log_host=$(glaven-machine path "$log_path")
for name in $names; do
  d="$work/$name"
  echo "installing $(label "$name") ..." >&2
  ours="'$d/setup.exe' -silent && grep -q 'SETUP COMPLETED SUCCESSFULLY' '$log_host'"
  fresh="glaven-machine init --force >/dev/null"
  pair "$runs" "rm -rf '$d/out' && mkdir '$d/out'" "tar -xf '$d/out.tar' -C '$d/out'" "$fresh" "$ours"
  row "install $(label "$name") (Linux)" "tar -xf"
  if [ "$name" = big ]; then
    pair "$runs" "rm -rf '$d/out' && mkdir '$d/out'" "cp '$d/payload/big.bin' '$d/out/'" "$fresh" "$ours"
    row "install $(label "$name") (Linux)" "cp"
  fi
  rm -rf "$d/out"
  glaven-machine init --force >/dev/null
done

# ---- Installing under Wine ----
if [ "$wine_rows" = yes ]; then
  export WINEARCH=$wine_arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  if [ "$menubuilder" = no ]; then
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
    echo "== Wine ($arch, $WINEARCH): winemenubuilder off (WINEDLLOVERRIDES=$WINEDLLOVERRIDES)"
  else
    echo "== Wine ($arch, $WINEARCH): winemenubuilder on (WINEDLLOVERRIDES=$WINEDLLOVERRIDES)"
  fi
  unset DISPLAY WAYLAND_DISPLAY
  echo "making a Wine prefix ..." >&2
  # The test suite's prefix: Windows XP, whose server stays between the runs.
  source "$top/scripts/wine-windows.sh"
  wine_new_prefix "$work/prefix" </dev/null
  # The prefix's own services settle first (the desktop, the device manager).
  for warm in 1 2 3; do
    wine cmd /c exit </dev/null
    wine "$win/bin/GlavenSetup.exe" /? </dev/null >/dev/null
  done
  # A fresh installation each time: what the last one left (files, keys, the move for the restart
  # that -norestart leaves out) goes first.
  unwind="rm -rf '$drive_c/Program Files/Vorantis' '$drive_c/bench-copy' &&
    wine reg delete 'HKLM\\SOFTWARE\\Vorantis' /f $reg_view </dev/null >/dev/null 2>&1;
    wine reg delete 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager' /v PendingFileRenameOperations /f </dev/null >/dev/null 2>&1; true"
  pair "$runs" : "wine cmd /c exit </dev/null" : "wine '$win/bin/GlavenSetup.exe' /? </dev/null >/dev/null"
  row "setup.exe /? (Wine)" "cmd /c exit"
  if [ -n "$baseline" ]; then
    pair "$runs" : "wine '$baseline/bin/GlavenSetup.exe' /? </dev/null >/dev/null" : "wine '$win/bin/GlavenSetup.exe' /? </dev/null >/dev/null"
    row "setup.exe /? (Wine)" "baseline"
  fi
  for name in $names; do
    d="$work/$name"
    echo "installing $(label "$name") under Wine ..." >&2
    # -norestart: the restart would restart the prefix; 194 is 3010's low byte (restart due).
    ours="cd '$d' && wine win-setup.exe -silent -norestart </dev/null >/dev/null 2>&1; [ \$? -eq 194 ]"
    # The payload folder copied by Windows' own xcopy.
    payload_w="$(winepath -w "$d/payload" 2>/dev/null)"
    copy="wine xcopy '$payload_w' 'C:\\bench-copy' /E /I /Q /Y </dev/null >/dev/null"
    pair "$runs" "$unwind" "$copy" "$unwind" "$ours"
    row "install $(label "$name") (Wine)" "xcopy /E"
    if [ -n "$baseline" ]; then
      pair "$runs" "$unwind" "${ours/win-setup.exe/base-setup.exe}" "$unwind" "$ours"
      row "install $(label "$name") (Wine)" "baseline"
    fi
    bash -c "$unwind"
  done
fi

echo
echo "medians of $runs paired runs; ratio = median of ours / peer over the pairs; $(pair_load)"
echo
echo "| Work | ours | peer | ratio |"
echo "|---|---|---|---|"
while IFS="$(printf '\t')" read -r what ours peer peer_s ratio; do
  printf '| %s | %.3f s | %s %.3f s | %.2fx |\n' "$what" "$ours" "$peer" "$peer_s" "$ratio"
done <"$table"
