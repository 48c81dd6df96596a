#!/usr/bin/env bash
# Sets up the machine, builds both builds and runs every test: the native unit
# tests (with AddressSanitizer and UBSan), the same tests cross-built and run
# under Wine against the real Windows APIs, and the end-to-end installations.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# The folders of src/ and tool/ include one another one way only.
"$root/scripts/check-folder-graph.sh"
"$root/scripts/build.sh"

# One throw-away Wine prefix for the whole run, shared by every test program.
export MORVANE_WINEPREFIX="$root/build/wineprefix"
"$root/scripts/make-wineprefix.sh" "$MORVANE_WINEPREFIX" --fresh

jobs="$(nproc)"
status=0
echo "== native unit tests"
ctest --test-dir "$root/build/native" -j "$jobs" --output-on-failure || status=1
echo "== Windows unit tests under Wine"
ctest --test-dir "$root/build/windows" -j "$jobs" --output-on-failure || status=1
echo "== end-to-end installations"
bash "$root/tests/e2e/run.sh" || status=1
WINEPREFIX="$MORVANE_WINEPREFIX" wineserver -k 2>/dev/null || true
exit "$status"
