#!/usr/bin/env bash
# Configures and builds both builds: the native one over the stand-in platform
# (build/native) and the Windows one with mingw-w64 (build/windows, which holds
# Morvane.dll). Extra arguments go to both cmake configure steps.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build/native" -j "$jobs"
cmake -S "$root" -B "$root/build/windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "$@" >/dev/null
cmake --build "$root/build/windows" -j "$jobs"
