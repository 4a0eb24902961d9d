#!/usr/bin/env bash
# The 32-bit Wine loader, for the 32-bit build in an XP-shaped prefix: the i386 architecture,
# then wine32 without its recommendations. Does nothing where it is installed already.
set -euo pipefail
if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  exit 0
fi
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
echo "Installing: wine32:i386"
dpkg --print-foreign-architectures | grep -qx i386 || $sudo_cmd dpkg --add-architecture i386
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends wine32:i386
