#!/usr/bin/env bash
# The main job: set up the machine, build Morvane.dll, build the example
# package around it and install it with Wine's msiexec in a fresh Wine
# prefix, showing what Morvane does: every changed file before and after,
# the backups and the registry record in the middle of the install, the
# installer log, an uninstall, and an install that fails late and rolls back.
# Needs no input.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
dll="${MORVANE_DLL:-$root/build/windows/Morvane.dll}"
echo
echo "Morvane.dll: $dll"
echo "Exports:"
i686-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | tail -n +2

# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
if ! dll_has_exports "$dll"; then
  echo "Morvane.dll does not export the custom actions yet, so no package can use it."
  exit 1
fi

demo="$root/build/demo"
pristine="$root/build/e2e-pristine"
pkg="$demo/MorvaneExample.msi"
product_dir="$root/examples/product"
example_dir='C:\Program Files (x86)\Morvane Example'
shared_dir='C:\ProgramData\Velmora'
rm -rf "$demo"
mkdir -p "$demo"

title() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
indent() { sed 's/^/    /'; }
show_file() { # label host-path
  if [ -f "$2" ]; then
    echo "  $1 ($(encoding_of "$2"), $(stat -c %s "$2") bytes):"
    show_text "$2" | indent
  else
    echo "  $1: (no file)"
  fi
}
same_or_not() { cmp -s "$1" "$2" && echo "identical to the original, byte for byte" || echo "DIFFERS from the original"; }
log_lines() { # log: the lines about Morvane's actions and its messages
  echo "  (QX_MorvaneInstall first schedules the three deferred actions, which the log"
  echo "  shows as started and ended at once; they really run later, in the script)"
  tr -d '\r' <"$1" | grep -aE 'Action (start|ended) [0-9:]+: QX_|^Error [0-9]+|could not be|not a valid file name|Note: ' | indent
}

title "Building the example package"
echo "examples/example.wxs (wixl) + authoring/add-morvane.sh with the rows in examples/rows/"
"$root/examples/build-example.sh" "$pkg" --dll "$dll" | indent
# Two test actions join the package for this demo, both run after Morvane's
# update: one copies the machine's state aside in the middle of the install,
# one makes the install fail on demand.
add_test_actions "$pkg"
code="$(product_code "$pkg")"
echo "  ProductCode $code"
# The rows as the author wrote them, comments included, fields between bars.
show_rows() { sed -n '1p; 3,$p' "$1" | sed 's/\t/ | /g' | indent; }
echo "  File sets, examples/rows/QX_MorvaneSet.rows:"
show_rows "$root/examples/rows/QX_MorvaneSet.rows"
echo "  Rules, examples/rows/QX_Morvane.rows (@file: texts are in examples/rows/):"
show_rows "$root/examples/rows/QX_Morvane.rows"

title "A fresh Wine prefix"
pristine_prefix "$pristine"
prefix="$demo/prefix"
copy_prefix "$pristine" "$prefix"
mkdir -p "$(host_path "$prefix" "$shared_dir")"
cp "$root/examples/machine/products.ini" "$(host_path "$prefix" "$shared_dir\\products.ini")"
echo "  $prefix, with $shared_dir\\products.ini, which another product of the vendor put there"
write_probe "$prefix" "$example_dir" "$shared_dir"

# The author's checks before shipping, on the same machine: lint reads the
# package, preview runs Morvane's update over copies of the files it would
# change; neither changes the package or the machine.
tool() { (cd "$demo" && MORVANE_TOOL_PREFIX="$prefix" "$root/scripts/morvane.sh" "$@"); }
title "Before it ships: scripts/morvane.sh lint MorvaneExample.msi"
rc=0
out="$(tool lint MorvaneExample.msi)" || rc=$?
printf '%s\n' "$out" | indent
echo "  lint exited with $rc (0: no error; 1: an error, or with --werror a warning)"
title "Before it ships: scripts/morvane.sh preview MorvaneExample.msi"
rc=0
out="$(tool preview MorvaneExample.msi)" || rc=$?
printf '%s\n' "$out" | indent
echo "  preview exited with $rc; the machine is as it was: no file, backup or record"

title "Installing: wine msiexec /i MorvaneExample.msi /qn /l*v install.log"
rc=0
msiexec_in "$prefix" /i "$pkg" /qn /l*v "$demo/install.log" QX_E2E_PROBE=1 || rc=$?
echo "  msiexec exited with $rc"

declare -A win_path=(
  [settings.ini]="$example_dir\\settings.ini" [notes.txt]="$example_dir\\notes.txt"
  [installed.txt]="$example_dir\\installed.txt" [conf\\app.config]="$example_dir\\conf\\app.config"
  [conf\\web.config]="$example_dir\\conf\\web.config" [data\\layout.xml]="$example_dir\\data\\layout.xml"
  [data\\themes\\dark.xml]="$example_dir\\data\\themes\\dark.xml"
  [data\\themes\\manifest.xml]="$example_dir\\data\\themes\\manifest.xml"
  [data\\themes\\classic\\classic.xml]="$example_dir\\data\\themes\\classic\\classic.xml"
  [products.ini]="$shared_dir\\products.ini"
)
order=(settings.ini notes.txt installed.txt 'conf\app.config' 'conf\web.config' 'data\layout.xml'
  'data\themes\dark.xml' 'data\themes\classic\classic.xml' 'data\themes\manifest.xml' products.ini)
original_of() { # name -> host path of the original
  case "$1" in
    products.ini) echo "$root/examples/machine/products.ini" ;;
    installed.txt) echo "" ;;
    *) echo "$product_dir/${1//\\//}" ;;
  esac
}

title "Each file before and after"
for f in "${order[@]}"; do
  echo
  echo "${win_path[$f]}"
  orig="$(original_of "$f")"
  if [ -n "$orig" ]; then show_file "before" "$orig"; else echo "  before: (no file: a rule creates it)"; fi
  show_file "after " "$(host_path "$prefix" "${win_path[$f]}")"
done

title "In the middle of the install (seen by a deferred action right after Morvane's)"
echo "  The backup record, HKCU\\$e2e_record_key\\$code:"
probe_record "$prefix" | awk -F'\t' '{ printf "    %s\n      = %s\n", $1, $2 }'
echo "  The backups beside the files:"
copy1="$(host_path "$prefix" 'C:\probe\copy\1')" copy2="$(host_path "$prefix" 'C:\probe\copy\2')"
while IFS= read -r b; do
  rel="${b#"$copy1"/}"; name="${rel%.back}"
  echo "    $example_dir\\${rel//\//\\}: $(same_or_not "$b" "$(original_of "${name//\//\\}")")"
done < <(find "$copy1" -name '*.back' | sort)
while IFS= read -r b; do
  echo "    $shared_dir\\$(basename "$b"): $(same_or_not "$b" "$root/examples/machine/products.ini")"
done < <(find "$copy2" -name '*.back' | sort)

title "After the install (the commit action has run)"
echo "  Backups left: (settings.ini's set keeps its backup)"
{ find "$(host_path "$prefix" "$example_dir")" "$(host_path "$prefix" "$shared_dir")" -name '*.back' 2>/dev/null || true; } | sed "s|^$prefix/drive_c|C:|; s|/|\\\\|g" | indent
if registry_has_key "$prefix" 'Software\Velmora'; then
  echo "  HKCU\\Software\\Velmora is still there:"; registry_record "$prefix" "$code" | indent
else
  echo "  The record is gone from the registry, and with it HKCU\\Software\\Velmora."
fi
echo "  From install.log:"
log_lines "$demo/install.log"

# A user's line in the shared file, as another program or an administrator
# would add it: the uninstall gives the file back without losing it.
products="$(host_path "$prefix" "$shared_dir\\products.ini")"
sed -i 's/^\[Products\]\r$/[Products]\r\nWriter=C:\\Program Files\\Velmora Writer\\\r/' "$products"
echo "  A user adds a line to $shared_dir\\products.ini before the uninstall:"
show_text "$products" | indent

title "Uninstalling: wine msiexec /x MorvaneExample.msi /qn /l*v uninstall.log"
rc=0
msiexec_in "$prefix" /x "$pkg" /qn /l*v "$demo/uninstall.log" || rc=$?
echo "  msiexec exited with $rc"
echo "  The sets with ApplyOnUninstall run after the installer removed the package's files,"
echo "  so they reach the files no component owns:"
show_file "$example_dir\\installed.txt (created at install)" "$(host_path "$prefix" "$example_dir\\installed.txt")"
echo "  $shared_dir\\products.ini (GiveBackOnUninstall): the installation's line is given back, the user's stays:"
show_text "$products" | indent
echo "  Left in $example_dir:"
{ find "$(host_path "$prefix" "$example_dir")" -type f 2>/dev/null || true; } | sed "s|^$prefix/drive_c|C:|; s|/|\\\\|g" | indent
registry_has_key "$prefix" 'Software\Velmora' && echo "  A record is still in the registry!" || echo "  No record in the registry."
echo "  From uninstall.log:"
log_lines "$demo/uninstall.log"

title "A forced failure: the same install on a fresh prefix, with a deferred action after Morvane's that fails"
prefix="$demo/prefix-failure"
copy_prefix "$pristine" "$prefix"
mkdir -p "$(host_path "$prefix" "$shared_dir")"
cp "$root/examples/machine/products.ini" "$(host_path "$prefix" "$shared_dir\\products.ini")"
write_probe "$prefix" "$example_dir" "$shared_dir"
rc=0
msiexec_in "$prefix" /i "$pkg" /qn /l*v "$demo/failure.log" QX_E2E_PROBE=1 QX_E2E_FAIL=1 || rc=$?
echo "  msiexec exited with $rc (the install failed and rolled back)"
echo "  In the middle of the install $(probe_record "$prefix" | grep -c .) files were recorded; products.ini read:"
show_text "$(host_path "$prefix" 'C:\probe\copy\2')/products.ini" | indent
echo "  After the rollback:"
for f in "${order[@]}"; do
  now="$(host_path "$prefix" "${win_path[$f]}")" orig="$(original_of "$f")"
  if [ ! -e "$now" ]; then
    if [ -z "$orig" ]; then state="gone (Morvane created it, the rollback deleted it)"
    else state="gone (the installer removed the package's file)"; fi
  else
    state="$(same_or_not "$now" "${orig:-/dev/null}")"
  fi
  echo "    ${win_path[$f]}: $state"
done
backups="$({ find "$(host_path "$prefix" "$example_dir")" "$(host_path "$prefix" "$shared_dir")" -name '*.back' 2>/dev/null || true; } | wc -l)"
echo "    backups left on the machine: $backups"
registry_has_key "$prefix" 'Software\Velmora' && echo "    a record is still in the registry!" || echo "    no record in the registry"
echo "  (The installer's own rollback removes the files it installed; Morvane's rollback"
echo "  puts back the files it changed from their backups and deletes the file it created.)"
echo "  From failure.log:"
log_lines "$demo/failure.log"

title "Done"
echo "  Logs: $demo/install.log, uninstall.log, failure.log"
