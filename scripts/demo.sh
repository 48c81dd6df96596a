#!/usr/bin/env bash
# The main job: set up the machine, build Morvane.dll and show what it exports.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
dll="$root/build/windows/Morvane.dll"
echo
echo "Morvane.dll: $dll"
echo "Exports:"
i686-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | tail -n +2
