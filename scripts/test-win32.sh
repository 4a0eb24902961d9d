#!/usr/bin/env bash
# Builds the Windows programs and runs them under Wine in fresh prefixes: per build, the
# programs' import tables and size, the unit and window tests as Windows programs, then the
# example installer built by the Windows glaven-pack and installed silently, by the wizard and
# from the builder dialog (the parts in scripts/win32/, run by scripts/win32/suite.sh).
# Needs the Linux glaven-pack too (build/, made when missing) for the checks across the sides.
# GLAVEN_WIN32_ARCHS chooses the builds (default "x86_64 i686").
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/bin/glaven-pack ] || bash scripts/build.sh
archs="${GLAVEN_WIN32_ARCHS:-x86_64 i686}"
# Before any prefix is made: a prefix made without the 32-bit loader cannot run 32-bit programs.
case " $archs " in *" i686 "*) bash scripts/install_wine32.sh ;; esac
for arch in $archs; do GLAVEN_WIN32_ARCH="$arch" bash scripts/build-win32.sh; done

status=0
summaries=()
for arch in $archs; do
  parts=()
  # The 32-bit build: its programs only, until its fixtures are built for it too.
  [ "$arch" == i686 ] && parts=(10-programs.sh)
  out="$(mktemp)"
  bash scripts/win32/suite.sh "$arch" "${parts[@]}" | tee "$out" || status=1
  summaries+=("$(tail -n 1 "$out")")
  rm -f "$out"
done
printf '%s\n' "${summaries[@]}"
exit "$status"
