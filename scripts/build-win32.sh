#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win32/
# with mingw-w64: GlavenSetup.exe, glaven-pack.exe, the stand-in product programs, the tests.
# 64-bit: the 32-bit Wine of Debian needs the i386 architecture on the machine (see README).
# GLAVEN_WIN32_ARCH=i686 builds the 32-bit programs of the XP product into build-win32-i686/
# instead (built, not run here).
set -euo pipefail
cd "$(dirname "$0")/.."
arch="${GLAVEN_WIN32_ARCH:-x86_64}"
case "$arch" in
  x86_64) out=build-win32 ;;
  i686) out=build-win32-i686 ;;
  *) echo "build-win32.sh: GLAVEN_WIN32_ARCH is x86_64 or i686, not $arch" >&2; exit 2 ;;
esac
packages=("g++-mingw-w64-${arch//_/-}-posix" "binutils-mingw-w64-${arch//_/-}" googletest libfmt-dev
  cmake ninja-build wine wine64 liblnk-utils osslsigncode openssl librsvg2-bin icoutils)
bash scripts/install_packages.sh "${packages[@]}"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" >/dev/null
cmake --build "$out" -j "${GLAVEN_JOBS:-$(nproc)}" -- --quiet
