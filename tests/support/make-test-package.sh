#!/usr/bin/env bash
# Builds the installer tests' package from the IDT files of a folder:
#   make-test-package.sh OUTPUT.msi PACKAGE_DIR
# The code page goes in first, so that non-ASCII values keep their characters.
set -euo pipefail
out="$1"
dir="$2"
rm -f "$out"
cd "$dir"
msibuild "$out" -s "Morvane installer test" "Morvane" "Intel;1033" \
  "{6F330B47-2577-43AD-9095-1861BA25889B}"
msibuild "$out" -i _ForceCodepage.idt
for idt in *.idt; do
  [ "$idt" = _ForceCodepage.idt ] && continue
  msibuild "$out" -i "$idt"
done
