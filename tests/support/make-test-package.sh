#!/usr/bin/env bash
# Builds a test package from a folder:
#   make-test-package.sh OUTPUT.msi PACKAGE_DIR [TITLE PACKAGE_CODE]
# A folder with a product.wxs starts from what wixl makes of it (components,
# features, directories, files); any other starts from an empty database
# with the summary TITLE and PACKAGE_CODE. Then every IDT file of the folder
# is imported, the code page first, so that non-ASCII values keep their
# characters.
set -euo pipefail
out="$1"
dir="$2"
rm -f "$out"
cd "$dir"
if [ -f product.wxs ]; then
  # wixl takes only relative source paths.
  wixl -o "$out" product.wxs
else
  msibuild "$out" -s "$3" "Morvane" "Intel;1033" "$4"
fi
if [ -f _ForceCodepage.idt ]; then
  msibuild "$out" -i _ForceCodepage.idt
fi
for idt in *.idt; do
  [ "$idt" = _ForceCodepage.idt ] && continue
  msibuild "$out" -i "$idt"
done
