#!/usr/bin/env bash
# Builds the update pass benchmark for both builds and runs it: natively from
# a build without sanitizers (build/bench-native, over the stand-in platform)
# and the Windows build (build/windows) under Wine, in the prefix named by
# MORVANE_WINEPREFIX as for the tests. Arguments go to both runs, e.g.
#   scripts/bench.sh --files 2000 --max-kib 1024 --rounds 1
# (scripts/bench.sh --help lists them). Then, in both builds, one large file
# of MORVANE_BENCH_LARGE_MB MB (10^6 bytes; default 256; 0 skips it) in each of ANSI,
# UTF-8 and UTF-16, each in a process of its own, for the peak working set of
# the pass over it; last, one XML document of MORVANE_BENCH_XML_MB MB (default
# 50) changed by a literal rule and by a path rule that makes the same change.
# With --huge as its only argument it runs instead one ANSI file of
# MORVANE_BENCH_HUGE_MB MB (default 1000) in both builds, each pass timed
# against a plain copy of the file, with its peak working set; the file and
# its backup take twice that on disk while it runs.
# `scripts/bench.sh --install [ARGS]` instead times a real installation
# (scripts/bench-install.sh --help).
# The benchmark is never part of ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${MORVANE_BENCH_JOBS:-$(nproc)}"

# A real installation under Wine against a plain copy and sed -i
# (scripts/bench-install.sh, which takes the arguments after --install).
if [ "${1:-}" = --install ]; then
  shift
  echo "== building Morvane.dll (build/windows)"
  cmake -S "$root" -B "$root/build/windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$root/build/windows" -j "$jobs" --target Morvane >/dev/null
  exec "$root/scripts/bench-install.sh" "$@"
fi

echo "== building (build/bench-native without sanitizers, build/windows)"
cmake -S "$root" -B "$root/build/bench-native" -DCMAKE_BUILD_TYPE=Release \
  -DMORVANE_SANITIZE=OFF -DMORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench-native" -j "$jobs" --target morvane_bench >/dev/null
cmake -S "$root" -B "$root/build/windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$root/build/windows" -j "$jobs" --target morvane_bench >/dev/null

if [ "${1:-}" = --huge ]; then
  huge="${MORVANE_BENCH_HUGE_MB:-1000}"
  echo "== machine: $(nproc) processors, $(date -u '+%Y-%m-%d %H:%M UTC')"
  status=0
  echo
  echo "== native, one huge file"
  "$root/build/bench-native/bench/morvane_bench" --large-mb "$huge" --large-encoding ansi || status=1
  echo
  echo "== Windows build under Wine, one huge file"
  "$root/scripts/wine-run.sh" "$root/build/windows/bench/morvane_bench.exe" --large-mb "$huge" --large-encoding ansi || status=1
  exit "$status"
fi

echo "== machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
echo
echo "== native"
"$root/build/bench-native/bench/morvane_bench" "$@" || status=1
echo
echo "== Windows build under Wine ($(wine --version 2>/dev/null || echo wine))"
"$root/scripts/wine-run.sh" "$root/build/windows/bench/morvane_bench.exe" "$@" || status=1
large="${MORVANE_BENCH_LARGE_MB:-256}"
if [ "$large" != 0 ]; then
  for encoding in ansi utf8 utf16; do
    echo
    echo "== native, one large file"
    "$root/build/bench-native/bench/morvane_bench" --large-mb "$large" --large-encoding "$encoding" || status=1
    echo
    echo "== Windows build under Wine, one large file"
    "$root/scripts/wine-run.sh" "$root/build/windows/bench/morvane_bench.exe" --large-mb "$large" --large-encoding "$encoding" || status=1
  done
  xml_mb="${MORVANE_BENCH_XML_MB:-50}"
  echo
  echo "== native, one XML document"
  "$root/build/bench-native/bench/morvane_bench" --large-mb "$xml_mb" --large-xml || status=1
  echo
  echo "== Windows build under Wine, one XML document"
  "$root/scripts/wine-run.sh" "$root/build/windows/bench/morvane_bench.exe" --large-mb "$xml_mb" --large-xml || status=1
fi
exit "$status"
