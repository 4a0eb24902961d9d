#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libssl-dev libsqlite3-dev sqlite3 libfmt-dev libcanberra-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
  liblnk-utils xvfb xauth x11-utils imagemagick openssl
  xdotool tesseract-ocr python3)
# The program icon is rendered from its drawing at build time.
packages+=(librsvg2-bin icoutils)
# Code-signing an installer as a release does (the build tests and the docs' examples).
packages+=(osslsigncode)
# The fuzz targets (libFuzzer comes with clang's runtime libraries).
packages+=(clang libclang-rt-14-dev)
bash "$(dirname "${BASH_SOURCE[0]}")/install_packages.sh" "${packages[@]}"
