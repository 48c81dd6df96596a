#!/usr/bin/env bash
# Builds the Morvane Example package: wixl makes the product from example.wxs,
# then the authoring kit adds Morvane.dll, its actions and the rows in rows/.
#
#   build-example.sh [OUT.msi] [--dll PATH]    (defaults: build/example/MorvaneExample.msi,
#                                                build/windows/Morvane.dll)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$root/build/example/MorvaneExample.msi"
dll="$root/build/windows/Morvane.dll"
while [ $# -gt 0 ]; do
  case "$1" in
    --dll) dll="${2:?}"; shift 2 ;;
    *) out="$1"; shift ;;
  esac
done
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
rm -f "$out"
# wixl takes the file sources relative to the folder it runs in.
(cd "$here" && wixl -a x86 -o "$out" example.wxs)
"$root/authoring/add-morvane.sh" "$out" --dll "$dll" \
  --sets "$here/rows/QX_MorvaneSet.rows" --rules "$here/rows/QX_Morvane.rows"
