#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on a Debian machine.
# Idempotent: only missing packages are installed. Must run as root (or with sudo).
set -euo pipefail

packages=(
  cmake make g++ googletest
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386 wine64
  msitools wixl
  libboost1.81-dev
  xxd
  clang-14 libclang-rt-14-dev
  libxml2-dev nlohmann-json3-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ "${need_update:-0}" = 1 ]; then
  $SUDO apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
