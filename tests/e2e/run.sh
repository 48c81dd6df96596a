#!/usr/bin/env bash
# End-to-end tests: real packages (wixl + the authoring kit + Morvane.dll)
# installed, repaired, rolled back and removed by Wine's msiexec, each in a
# throw-away copy of one pristine Wine prefix. Every case checks the files
# byte for byte, the backups, the backup record in the registry and the
# installer log. The cases run in parallel, a few at a time; the last line says
# "N passed, N failed" and the exit code is non-zero when one failed.
#
#   tests/e2e/run.sh [CASE...]      (default: every case; MORVANE_DLL=path picks
#                                    another build of Morvane.dll,
#                                    MORVANE_E2E_JOBS=n how many run at once)
#
# Where Wine's installer differs from Windows, the cases check only what both
# promise; the differences are written next to the checks.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

dll="${MORVANE_DLL:-$root/build/windows/Morvane.dll}"
work="$root/build/e2e"
pristine="$root/build/e2e-pristine"

if [ ! -f "$dll" ]; then
  echo "e2e: no $dll: run scripts/build.sh first"
  echo "0 passed, 1 failed"
  exit 1
fi
if ! dll_has_exports "$dll"; then
  echo "e2e: $dll does not export the custom actions, so no package can run it"
  echo "0 passed, 1 failed"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work/packages"

# ---------------------------------------------------------------- packages

example_pkg="$work/packages/example.msi"
example_code=""

build_example() {
  "$root/examples/build-example.sh" "$example_pkg" --dll "$dll" >/dev/null &&
    add_test_actions "$example_pkg" &&
    example_code="$(product_code "$example_pkg")"
}

# Builds the one-file product with the given rows (text with real tabs) as
# $work/packages/$1.msi (from packages/small.wxs, or from $E2E_WXS there);
# extra arguments go to the authoring script.
build_small() {
  local name="$1" sets="$2" rules="$3"; shift 3
  local dir="$work/packages/$name"
  mkdir -p "$dir"
  printf '%s\n' "$sets" >"$dir/sets.rows"
  printf '%s\n' "$rules" >"$dir/rules.rows"
  (cd "$here/packages" && wixl -a x86 -o "$dir.msi" "${E2E_WXS:-small.wxs}") &&
    "$root/authoring/add-morvane.sh" "$dir.msi" --dll "$dll" --sets "$dir/sets.rows" \
      --rules "$dir/rules.rows" "$@" >/dev/null &&
    add_test_actions "$dir.msi"
}

# ------------------------------------------------------------ assertions

# Each case runs in its own subshell; checks print one line each and count
# the failures in $failures.
failures=0
pass() { echo "  ok    $*"; }
fail() { echo "  FAIL  $*"; failures=$((failures + 1)); }
check() { # description command...
  local what="$1"; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
same_bytes() { # file expected-file
  if [ ! -f "$1" ]; then echo "        missing: $1"; return 1; fi
  cmp -s "$1" "$2" && return 0
  echo "        $1 differs from what was expected (< expected, > found):"
  diff <(xxd "$2") <(xxd "$1") | head -n 12 | sed 's/^/        /'
  return 1
}
absent() { [ ! -e "$1" ] || { echo "        still there: $1"; return 1; }; }
# The log as text: CR dropped, and read whole (grep -q on a pipe would stop
# its writer early, which pipefail reports as a failure). The log holds the
# separator characters of CustomActionData, hence grep -a.
log_text() { tr -d '\r' <"$1"; }
log_has() { # log pattern (extended regex)
  grep -qaE "$2" <<<"$(log_text "$1")" || { echo "        not in $(basename "$1"): $2"; return 1; }
}
log_lacks() {
  ! grep -qaE "$2" <<<"$(log_text "$1")" || { echo "        in $(basename "$1"): $(log_text "$1" | grep -aE "$2" | head -n 1)"; return 1; }
}
exit_is() { [ "$1" = "$2" ] || { echo "        msiexec exited with $1, expected $2"; return 1; }; }
exit_is_not() { [ "$1" != "$2" ] || { echo "        msiexec exited with $1"; return 1; }; }
no_backups_but() { # folder kept-backup...: no *.back file below the folder except those
  local found f k keep
  found="$(find "$1" -name '*.back' 2>/dev/null | sort)"
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    keep=0
    for k in "${@:2}"; do [ "$f" = "$k" ] && keep=1; done
    [ "$keep" = 1 ] || { echo "        unexpected backup: $f"; return 1; }
  done <<<"$found"
}
no_record() { # prefix product-code
  ! registry_has_key "$1" "$e2e_record_key\\$2" || { echo "        the record of $2 is still in the registry"; return 1; }
}
no_vendor_key() { # the record's empty parents go with the last record
  ! registry_has_key "$1" 'Software\Velmora' || { echo "        HKCU\\Software\\Velmora is still in the registry"; return 1; }
}
record_has() { # record-lines name data (then, for a file made, "|#" and its identity; for a backup, "|=" and the SHA-256 of its bytes; when the system told, "|>" and where the file led)
  grep -qxF "$2"$'\t'"$3" <<<"$1" || grep -qF "$2"$'\t'"$3|>" <<<"$1" || grep -qF "$2"$'\t'"$3|#" <<<"$1" || grep -qF "$2"$'\t'"$3|=" <<<"$1" || { echo "        no record entry $2 = $3 in:"; sed 's/^/          /' <<<"$1"; return 1; }
}
record_size_is() {
  local n
  n="$(grep -c . <<<"$1")"
  [ "$n" = "$2" ] || { echo "        the record has $n entries, expected $2:"; sed 's/^/          /' <<<"$1"; return 1; }
}
no_crash() { # Wine's stderr: a crashed custom action is logged as a success
  ! grep -qE 'Unhandled|custom_action_server' "$1" || { echo "        $(grep -E 'Unhandled|custom_action_server' "$1" | head -n 1)"; return 1; }
}

# The probe script of prefix $1 runs the host's shell on the command $2 while
# the installation waits (between the update and its rollback or commit);
# C:\probe\ok is there afterwards when the command succeeded. cmd starts
# only files named like programs; Wine runs the host's shell under such a
# name too. The batch waits for the shell's marker.
write_shell_probe() {
  local probe
  probe="$(host_path "$1" 'C:\probe')"
  rm -rf "$probe" && mkdir -p "$probe"
  cp /bin/sh "$probe/sh.exe"
  printf '@echo off\r\nC:\\probe\\sh.exe -c "(%s) && touch %s; touch %s"\r\n:wait\r\nif not exist C:\\probe\\done goto wait\r\nexit 0\r\n' \
    "$2" "$probe/ok" "$probe/done" >"$probe/probe.cmd"
}

# Bytes and permission bits (where Wine keeps the read-only attribute) of
# every file below a folder, for a comparison before and after.
file_states() { # folder
  (cd "$1" && find . -type f -printf '%p %m %s\n' -exec sha1sum {} \; | sort)
}

# ----------------------------------------------- the example's files

example_dir='C:\Program Files (x86)\Morvane Example'
shared_dir='C:\ProgramData\Velmora'
product_dir="$root/examples/product"

# The files of the example as the install leaves them, in their encodings.
expect_example() { # file-name -> bytes on stdout
  local d="$example_dir\\"
  case "$1" in
    settings.ini) printf '%s\r\n' "; Settings of Morvane Example (Windows-1252)" "[Paths]" \
      "InstallFolder=$d" "DataFolder=${d}data" "" "[Log]" "Level=warning" "Debugger=off" "" \
      "[Café]" "Greeting=Bienvenue au café € 2 par tasse" "[Installed]" "By=Morvane Example 1.0.0" | encode ansi ;;
    app.config) printf '%s\r\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' '  <appSettings>' \
      '    <add key="Port" value="8080" was="5000" />' '    <add key="Welcome" value="Grüße €" />' \
      '    <add key="InstalledBy" value="Morvane" />' '    <!-- site settings -->' '  </appSettings>' \
      '</configuration>' | encode utf8bom ;;
    web.config) printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' '<configuration>' '  <appSettings>' \
      '    <add key="Port" value="8080" was="7000" />' '    <add key="Motto" value="Schöne Grüße" />' \
      '    <add key="InstalledBy" value="Morvane" />' '  </appSettings>' '</configuration>' | encode utf8 ;;
    layout.xml) printf '%s\r\n' '<?xml version="1.0" encoding="utf-16"?>' '<layout Theme="Dark" Title="Übersicht">' \
      '  <panel Theme="Dark" />' '</layout>' | encode utf16lebom ;;
    dark.xml) printf '%s\r\n' '<?xml version="1.0" encoding="utf-16"?>' '<theme Name="Dark" Theme="Dark" />' | encode utf16lebom ;;
    classic.xml) printf '%s\r\n' '<?xml version="1.0" encoding="utf-16"?>' \
      '<theme Name="Classic" Theme="Dark" Base="théâtre" />' | encode utf16lebom ;;
    notes.txt) printf '%s\r\n' "Morvane Example 1.0.0 was set up in $d by Morvane." | encode ansi ;;
    installed.txt) printf '%s\r\n' "Product=Morvane Example" "Folder=$d" "Status=${2:-installed}" | encode utf16lebom ;;
    products.ini) printf '%s\r\n' "; Products of Velmora on this machine" "[Products]" \
      'Reader=C:\Program Files\Velmora Reader\' "MorvaneExample=$d" | encode ansi ;;
  esac
}

# Windows path of each file the example's rules change, by name.
declare -A example_path=(
  [settings.ini]="$example_dir\\settings.ini" [notes.txt]="$example_dir\\notes.txt"
  [installed.txt]="$example_dir\\installed.txt" [app.config]="$example_dir\\conf\\app.config"
  [web.config]="$example_dir\\conf\\web.config" [layout.xml]="$example_dir\\data\\layout.xml"
  [dark.xml]="$example_dir\\data\\themes\\dark.xml"
  [classic.xml]="$example_dir\\data\\themes\\classic\\classic.xml"
  [products.ini]="$shared_dir\\products.ini"
)
# The original of each, as the package or the machine has it.
declare -A example_original=(
  [settings.ini]="$product_dir/settings.ini" [notes.txt]="$product_dir/notes.txt"
  [app.config]="$product_dir/conf/app.config" [web.config]="$product_dir/conf/web.config"
  [layout.xml]="$product_dir/data/layout.xml" [dark.xml]="$product_dir/data/themes/dark.xml"
  [classic.xml]="$product_dir/data/themes/classic/classic.xml"
  [products.ini]="$root/examples/machine/products.ini"
)
changed_files=(settings.ini notes.txt installed.txt app.config web.config layout.xml dark.xml classic.xml products.ini)

# A prefix with the machine's own products.ini in place, and the probe.
example_prefix() { # prefix
  copy_prefix "$pristine" "$1"
  mkdir -p "$(host_path "$1" "$shared_dir")"
  cp "$root/examples/machine/products.ini" "$(host_path "$1" "$shared_dir\\products.ini")"
  write_probe "$1" "$example_dir" "$shared_dir"
}

check_example_installed() { # prefix
  local f expected="$T/expected"
  mkdir -p "$expected"
  for f in "${changed_files[@]}"; do
    expect_example "$f" >"$expected/$f"
    check "$f is updated, in its encoding" same_bytes "$(host_path "$1" "${example_path[$f]}")" "$expected/$f"
  done
  check "manifest.xml (excluded by the mask) is unchanged" same_bytes \
    "$(host_path "$1" "$example_dir\\data\\themes\\manifest.xml")" "$product_dir/data/themes/manifest.xml"
}

# The probe's view in the middle of the install: the record and the backups.
check_example_during() { # prefix
  local record f path
  record="$(probe_record "$1")"
  record_size_is "$record" 9 || fail "the record during the install holds one entry per changed file"
  for f in "${changed_files[@]}"; do
    path="${example_path[$f]}"
    case "$f" in
      installed.txt) check "during: record $f = * (created)" record_has "$record" "$path" "*" ;;
      settings.ini) check "during: record $f = its backup, kept (|1)" record_has "$record" "$path" "$path.back|1" ;;
      products.ini) check "during: record $f = its backup, kept for the give-back (|1)" record_has "$record" "$path" "$path.back|1" ;;
      *) check "during: record $f = its backup" record_has "$record" "$path" "$path.back" ;;
    esac
  done
  # The probe copied C:\...\Morvane Example to copy\1 and C:\ProgramData\Velmora to copy\2.
  local copy1 copy2
  copy1="$(host_path "$1" 'C:\probe\copy\1')" copy2="$(host_path "$1" 'C:\probe\copy\2')"
  check "during: settings.ini.back is the original" same_bytes "$copy1/settings.ini.back" "${example_original[settings.ini]}"
  check "during: notes.txt.back is the original" same_bytes "$copy1/notes.txt.back" "${example_original[notes.txt]}"
  check "during: conf\\app.config.back is the original" same_bytes "$copy1/conf/app.config.back" "${example_original[app.config]}"
  check "during: conf\\web.config.back is the original" same_bytes "$copy1/conf/web.config.back" "${example_original[web.config]}"
  check "during: data\\layout.xml.back is the original" same_bytes "$copy1/data/layout.xml.back" "${example_original[layout.xml]}"
  check "during: themes\\dark.xml.back is the original" same_bytes "$copy1/data/themes/dark.xml.back" "${example_original[dark.xml]}"
  check "during: classic\\classic.xml.back is the original" same_bytes "$copy1/data/themes/classic/classic.xml.back" "${example_original[classic.xml]}"
  check "during: products.ini.back is the original" same_bytes "$copy2/products.ini.back" "${example_original[products.ini]}"
  check "during: no backup of the excluded manifest.xml" absent "$copy1/data/themes/manifest.xml.back"
}

# ------------------------------------------------------------------ cases

case_install_commit() {
  local p="$T/prefix" log="$T/install.log" rc=0
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$log" QX_E2E_PROBE=1 || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check_example_installed "$p"
  check_example_during "$p"
  local dir
  dir="$(host_path "$p" "$example_dir")"
  check "after commit the kept backup settings.ini.back is the original" same_bytes "$dir/settings.ini.back" "${example_original[settings.ini]}"
  check "after commit no other backup is left" no_backups_but "$dir" "$dir/settings.ini.back"
  local shared
  shared="$(host_path "$p" "$shared_dir")"
  check "after commit the original of products.ini is kept for the give-back" same_bytes "$shared/products.ini.back" "${example_original[products.ini]}"
  check "after commit no other backup is left beside products.ini" no_backups_but "$shared" "$shared/products.ini.back"
  check "after commit the record is gone" no_record "$p" "$example_code"
  check "log: the update action succeeded" log_has "$log" 'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 1\.'
  check "log: the commit action ran" log_has "$log" 'Action ended [0-9:]+: QX_MorvaneCommit\. Return value 1\.'
  check "log: no Morvane error" log_lacks "$log" 'could not be|not a valid file name'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_install_rollback() {
  local p="$T/prefix" log="$T/install.log" rc=0
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$log" QX_E2E_PROBE=1 QX_E2E_FAIL=1 || rc=$?
  check "install fails" exit_is_not "$rc" 0
  expect_example products.ini >"$T/products.changed"
  check "during: products.ini was updated" same_bytes "$(host_path "$p" 'C:\probe\copy\2')/products.ini" "$T/products.changed"
  check "during: the record held every changed file" record_size_is "$(probe_record "$p")" 9
  check "after rollback products.ini is back, byte for byte" same_bytes \
    "$(host_path "$p" "$shared_dir\\products.ini")" "${example_original[products.ini]}"
  check "log: the rollback tells products.ini given back" log_has "$log" \
    'Morvane: gave C:\\ProgramData\\Velmora\\products\.ini back from its backup\.'
  check "log: the rollback tells the created installed.txt deleted" log_has "$log" \
    'Morvane: deleted C:\\Program Files \(x86\)\\Morvane Example\\installed\.txt, which the installation had created\.'
  check "after rollback the created installed.txt is gone" absent "$(host_path "$p" "${example_path[installed.txt]}")"
  # The package's own files: the installer's rollback removes what it
  # installed. Where Wine's order of its file rollback and the rollback
  # action differs from Windows (it has been seen to run its file rollback
  # first), Morvane's restore of those files is lost either way, so they are
  # checked only for being gone, with no backup or record left behind.
  check "after rollback the package's files are gone" absent "$(host_path "$p" "${example_path[settings.ini]}")"
  check "after rollback no backup is left in the product's folder" no_backups_but "$(host_path "$p" "$example_dir")"
  check "after rollback no backup is left beside products.ini" no_backups_but "$(host_path "$p" "$shared_dir")"
  check "after rollback the record is gone" no_record "$p" "$example_code"
  check "after rollback HKCU\\Software\\Velmora is gone" no_vendor_key "$p"
  check "log: the forced failure" log_has "$log" 'Action ended [0-9:]+: QX_E2E_Fail\. Return value 3\.|Action ended [0-9:]+: QX_E2E_Fail\. Return value 0\.'
  # The immediate action logs each deferred action once when it schedules
  # it; a second start of the rollback action is the rollback itself.
  check "log: the rollback action ran" test "$(log_text "$log" | grep -caE 'Action start [0-9:]+: QX_MorvaneRollback\.')" -ge 2
  check "no custom action crashed" no_crash "$T/stderr"
}

case_uninstall() {
  local p="$T/prefix" rc=0
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/install.log" || rc=$?
  check "install exits 0" exit_is "$rc" 0
  rc=0
  msiexec_in "$p" /x "$example_pkg" /qn /l*v "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  expect_example installed.txt removed >"$T/installed.removed"
  local dir
  dir="$(host_path "$p" "$example_dir")"
  # The uninstall sets run after RemoveFiles, so they reach only files that
  # no component owns: the created installed.txt and the machine's products.ini.
  check "the uninstall set changed installed.txt (created, so not removed)" same_bytes "$dir/installed.txt" "$T/installed.removed"
  check "the give-back gave back products.ini byte for byte" same_bytes \
    "$(host_path "$p" "$shared_dir\\products.ini")" "${example_original[products.ini]}"
  check "the package's files are gone" absent "$dir/settings.ini"
  check "the kept backup of settings.ini outlives the product" same_bytes "$dir/settings.ini.back" "${example_original[settings.ini]}"
  check "no backup of the uninstall changes is left" no_backups_but "$dir" "$dir/settings.ini.back"
  check "no backup is left beside products.ini" no_backups_but "$(host_path "$p" "$shared_dir")"
  check "the record is gone" no_record "$p" "$example_code"
  check "uninstall log: the update action ran and succeeded" log_has "$T/uninstall.log" 'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 1\.'
  check "uninstall log: the commit action ran" log_has "$T/uninstall.log" 'Action ended [0-9:]+: QX_MorvaneCommit\. Return value 1\.'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_rollback_disabled() {
  local p="$T/prefix" rc=0 dir
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/install.log" DISABLEROLLBACK=1 QX_E2E_PROBE=1 || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check_example_installed "$p"
  # With rollback disabled the update pass commits by itself as soon as it
  # succeeded: the probe, which runs right after it, finds no record and
  # only the kept backup.
  check "during: the update pass already removed the record" record_size_is "$(probe_record "$p")" 0
  local copy1="$(host_path "$p" 'C:\probe\copy\1')"
  check "during: only the kept backup is left" no_backups_but "$copy1" "$copy1/settings.ini.back"
  check "during: the kept backup is the original" same_bytes "$copy1/settings.ini.back" "${example_original[settings.ini]}"
  check "the record is gone" no_record "$p" "$example_code"

  # A later failure with rollback disabled: nothing is undone.
  p="$T/prefix2" rc=0
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/fail.log" DISABLEROLLBACK=1 QX_E2E_FAIL=1 || rc=$?
  check "failing install exits non-zero" exit_is_not "$rc" 0
  expect_example products.ini >"$T/products.changed"
  check "after the failure products.ini keeps its update" same_bytes \
    "$(host_path "$p" "$shared_dir\\products.ini")" "$T/products.changed"
  dir="$(host_path "$p" "$example_dir")"
  check "after the failure only the kept backup is left" no_backups_but "$dir" "$dir/settings.ini.back"
  check "after the failure only the kept original is beside products.ini" no_backups_but "$(host_path "$p" "$shared_dir")" "$(host_path "$p" "$shared_dir\\products.ini.back")"
  check "after the failure no record is left" no_record "$p" "$example_code"
  check "log: the rollback action did not run" test "$(log_text "$T/fail.log" | grep -caE 'Action start [0-9:]+: QX_MorvaneRollback\.')" -le 1
  check "no custom action crashed" no_crash "$T/stderr"
}

case_repair() {
  local p="$T/prefix" rc=0 dir
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/install.log" || rc=$?
  check "install exits 0" exit_is "$rc" 0
  # msiexec /f is not implemented in Wine 8; this is the same repair. "a"
  # reinstalls every file, so each rule meets the package's original again.
  rc=0
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/repair.log" REINSTALL=ALL REINSTALLMODE=vamus QX_E2E_PROBE=1 || rc=$?
  check "repair exits 0" exit_is "$rc" 0
  check_example_installed "$p"
  dir="$(host_path "$p" "$example_dir")"
  # The first install's kept backup holds the original already: the repair
  # borrows it (restore from it, never delete it) and makes none.
  check "during the repair the record borrows the first kept backup" record_has "$(probe_record "$p")" \
    "${example_path[settings.ini]}" "$example_dir\\settings.ini.back|1|+"
  check "repair log: no new backup of settings.ini" log_has "$T/repair.log" \
    'Morvane: set [A-Za-z]+: made no new backup of C:\\Program Files \(x86\)\\Morvane Example\\settings\.ini: its kept backup C:\\Program Files \(x86\)\\Morvane Example\\settings\.ini\.back already holds these bytes\.'
  check "repair log: the update action succeeded" log_has "$T/repair.log" 'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 1\.'
  rc=0
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/repair2.log" REINSTALL=ALL REINSTALLMODE=vamus || rc=$?
  check "a second repair exits 0" exit_is "$rc" 0
  check_example_installed "$p"
  check "after two repairs the one kept backup is the original" same_bytes "$dir/settings.ini.back" "${example_original[settings.ini]}"
  check "after two repairs no other backup is left" no_backups_but "$dir" "$dir/settings.ini.back"
  check "the record is gone" no_record "$p" "$example_code"
  # Wine 8 runs no rollback of a failed repair (REINSTALL set), so the
  # rollback of a repair that borrowed the kept backup is shown by the unit
  # tests on the stand-in (KeptBackups) only. The uninstall leaves the one
  # kept backup.
  rc=0
  msiexec_in "$p" /x "$example_pkg" /qn /l*v "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "after the uninstall the one kept backup is the original" same_bytes "$dir/settings.ini.back" "${example_original[settings.ini]}"
  check "after the uninstall no other backup is left" no_backups_but "$dir" "$dir/settings.ini.back"
  check "no custom action crashed" no_crash "$T/stderr"
}

small_dir='C:\Program Files (x86)\Morvane E2E'
t=$'\t'

case_stop_on_error() {
  # One set with a literal rule and then a regular expression that does not
  # compile. With StopOnError the install fails and nothing stays changed.
  build_small stop "Bad${t}Main${t}app.txt${t}${t}INSTALLDIR${t}17
Outside${t}Main${t}outside.txt${t}${t}OUTSIDEDIR${t}1" \
    "Bad${t}1${t}@NAME@${t}first${t}0${t}
Bad${t}2${t}(unclosed${t}x${t}1${t}
Outside${t}1${t}before${t}after${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 outside
  copy_prefix "$pristine" "$p"
  outside="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$outside" && printf 'before\r\n' >"$outside/outside.txt" && cp "$outside/outside.txt" "$T/outside.orig"
  msiexec_in "$p" /i "$work/packages/stop.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install fails" exit_is_not "$rc" 0
  check "log: the 4159 message names the file, after its number" log_has "$T/install.log" \
    'Error 4159\. An update rule could not be applied to the file C:\\Program Files \(x86\)\\Morvane E2E\\app\.txt: a regular expression that does not compile'
  check "log: the update action failed" log_has "$T/install.log" 'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 3\.|Action ended [0-9:]+: QX_MorvaneConfig\. Return value 0\.'
  check "outside.txt is back, byte for byte" same_bytes "$outside/outside.txt" "$T/outside.orig"
  check "no backup beside outside.txt" no_backups_but "$outside"
  check "no record is left" no_record "$p" "$(product_code "$work/packages/stop.msi")"

  # The same rules without StopOnError: the failed file stays as it was, the
  # report is the same, and the installation goes on and succeeds.
  build_small go "Bad${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Outside${t}Main${t}outside.txt${t}${t}OUTSIDEDIR${t}1" \
    "Bad${t}1${t}@NAME@${t}first${t}0${t}
Bad${t}2${t}(unclosed${t}x${t}1${t}
Outside${t}1${t}before${t}after${t}0${t}" || { fail "package builds"; return; }
  p="$T/prefix2" rc=0
  copy_prefix "$pristine" "$p"
  outside="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$outside" && printf 'before\r\n' >"$outside/outside.txt"
  msiexec_in "$p" /i "$work/packages/go.msi" /qn /l*v "$T/go.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "without StopOnError the install exits 0" exit_is "$rc" 0
  check "without StopOnError: the 4159 message is logged" log_has "$T/go.log" \
    'An update rule could not be applied to the file C:\\Program Files \(x86\)\\Morvane E2E\\app\.txt: a regular expression that does not compile'
  check "without StopOnError: the failed app.txt is as installed" same_bytes \
    "$(host_path "$p" "$small_dir\\app.txt")" "$here/packages/small/app.txt"
  printf 'after\r\n' >"$T/outside.after"
  check "without StopOnError: outside.txt is updated" same_bytes "$outside/outside.txt" "$T/outside.after"
  check "without StopOnError: no backup is left" no_backups_but "$(host_path "$p" "$small_dir")"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_invalid_name() {
  # A set that creates its one file takes FileName as a name, so a mask there
  # is no valid name: 4158 for that file, and the other set still runs.
  build_small badname "New${t}Main${t}new*.txt${t}${t}INSTALLDIR${t}1
App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "New${t}1${t}created${t}${t}32${t}1
App${t}1${t}@NAME@${t}named${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  msiexec_in "$p" /i "$work/packages/badname.msi" /qn /l*v "$T/install.log" || rc=$?
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check "log: the 4158 message names the file" log_has "$T/install.log" \
    'The file name in C:\\Program Files \(x86\)\\Morvane E2E\\new\*\.txt is not a valid file name\.'
  dir="$(host_path "$p" "$small_dir")"
  printf 'name=named\r\n' >"$T/app.named"
  check "the other set's file is updated" same_bytes "$dir/app.txt" "$T/app.named"
  check "nothing else was created" test "$(find "$dir" -type f | wc -l)" = 1
  check "no custom action crashed" no_crash "$T/stderr"
}

case_existing_record() {
  # A record left behind by an installation that never finished (say the
  # machine went down): the next install adds to it, and its commit or
  # rollback deals with the old entries too.
  build_small record "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}second${t}0${t}" || { fail "package builds"; return; }
  local pkg="$work/packages/record.msi" code p rc stale
  code="$(product_code "$pkg")"
  for outcome in commit rollback; do
    p="$T/prefix-$outcome" rc=0
    copy_prefix "$pristine" "$p"
    stale="$(host_path "$p" 'C:\e2e')"
    mkdir -p "$stale"
    printf 'changed by the unfinished install\r\n' >"$stale/stale.txt"
    printf 'as it was before\r\n' >"$stale/stale.txt.back"
    cp "$stale/stale.txt.back" "$T/stale.before"
    WINEPREFIX="$p" wine reg add "HKCU\\$e2e_record_key\\$code" /v 'C:\e2e\stale.txt' /t REG_SZ \
      /d 'C:\e2e\stale.txt.back' /f >/dev/null 2>&1
    WINEPREFIX="$p" wineserver -w
    write_probe "$p"
    if [ "$outcome" = commit ]; then
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" QX_E2E_PROBE=1 || rc=$?
      check "install exits 0" exit_is "$rc" 0
      check "during: the record holds the old entry and the new one" record_size_is "$(probe_record "$p")" 2
      printf 'name=second\r\n' >"$T/app.second"
      check "app.txt is updated" same_bytes "$(host_path "$p" "$small_dir\\app.txt")" "$T/app.second"
      check "commit deleted the old entry's backup" absent "$stale/stale.txt.back"
    else
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" QX_E2E_FAIL=1 || rc=$?
      check "failing install exits non-zero" exit_is_not "$rc" 0
      check "rollback restored the old entry's file too" same_bytes "$stale/stale.txt" "$T/stale.before"
      check "rollback deleted the old entry's backup" absent "$stale/stale.txt.back"
    fi
    check "$outcome: the record is gone" no_record "$p" "$code"
  done
  check "no custom action crashed" no_crash "$T/stderr"
}

case_test_properties() {
  # The test properties send every set to one directory and one file name.
  build_small redirect "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}redirected${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e\redirect')"
  mkdir -p "$dir"
  printf '@NAME@ in target.txt\r\n' >"$dir/target.txt"
  printf 'name=@NAME@\r\n' >"$dir/app.txt"
  msiexec_in "$p" /i "$work/packages/redirect.msi" /qn /l*v "$T/install.log" \
    'QX_TEST_MORVANE_DIRECTORY=C:\e2e\redirect' QX_TEST_MORVANE_FILE_NAME=target.txt || rc=$?
  check "install exits 0" exit_is "$rc" 0
  printf 'redirected in target.txt\r\n' >"$T/target.expected"
  check "the file named by both properties is updated" same_bytes "$dir/target.txt" "$T/target.expected"
  check "app.txt in the test directory is not (the name was overridden)" same_bytes "$dir/app.txt" "$here/packages/small/app.txt"
  check "the installed app.txt is not (the directory was overridden)" same_bytes \
    "$(host_path "$p" "$small_dir\\app.txt")" "$here/packages/small/app.txt"
  check "no backup is left" no_backups_but "$dir"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/redirect.msi")"
  check "log: both properties reached the installation" log_has "$T/install.log" 'QX_TEST_MORVANE_FILE_NAME = target\.txt'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_non_ascii_rules() {
  # Rules with non-ASCII text: the package gets code page 1252, and the
  # texts reach files in every encoding intact.
  build_small accents "App${t}Main${t}*.txt${t}${t}OUTSIDEDIR${t}1" \
    "App${t}1${t}Grüße${t}Salut €${t}0${t}" --codepage 1252 || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir e
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  for e in ansi utf8bom utf8 utf16lebom; do
    printf 'Viele Grüße, café\r\n' | encode "$e" >"$dir/$e.txt"
    printf 'Viele Salut €, café\r\n' | encode "$e" >"$T/$e.expected"
  done
  msiexec_in "$p" /i "$work/packages/accents.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  for e in ansi utf8bom utf8 utf16lebom; do
    check "$e file: non-ASCII find and replace, encoding kept" same_bytes "$dir/$e.txt" "$T/$e.expected"
  done
  check "no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases=(install_commit install_rollback uninstall rollback_disabled repair stop_on_error
  invalid_name existing_record test_properties non_ascii_rules)

# Cases grouped by topic live in cases/*.sh: each file defines its case_NAME
# functions and appends their names to all_cases.
for topic in "$here"/cases/*.sh; do
  [ -e "$topic" ] || continue
  # shellcheck source=/dev/null
  source "$topic"
done

# -------------------------------------------------------------------- run

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=("${all_cases[@]}")
for c in "${cases[@]}"; do
  declare -F "case_$c" >/dev/null || { echo "e2e: no case $c (cases: ${all_cases[*]})"; exit 2; }
done

started=$SECONDS
pristine_prefix "$pristine" || { echo "e2e: cannot make the Wine prefix"; echo "0 passed, 1 failed"; exit 1; }
build_example || { echo "e2e: the example package does not build"; echo "0 passed, 1 failed"; exit 1; }

# Runs case $1 in folder $2: its output, Wine's stderr and its result (0 when
# every check passed).
run_case() {
  local c="$1" T="$2"
  : >"$T/stderr"
  failures=0
  "case_$c" >"$T/output" 2>&1
  [ "$failures" = 0 ]
  echo $? >"$T/result"
}

# True when Wine's stderr shows a fault at an address above 4 GB: a 64-bit
# Wine process, never the 32-bit custom action.
wine_crashed_outside_the_dll() {
  grep -qE 'Unhandled page fault .* at address 0*[1-9A-Fa-f][0-9A-Fa-f]{8}\b' "$1"
}

# At most MORVANE_E2E_JOBS cases (default: the machine's processors, up to
# 8) run at once: each runs its own Wine server and installations.
max_jobs="${MORVANE_E2E_JOBS:-$(nproc)}"
[ "$max_jobs" -gt 8 ] 2>/dev/null && [ -z "${MORVANE_E2E_JOBS:-}" ] && max_jobs=8
[ "$max_jobs" -ge 1 ] 2>/dev/null || max_jobs=1
for c in "${cases[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$max_jobs" ]; do wait -n; done
  (
    T="$work/$c"
    mkdir -p "$T"
    export E2E_STDERR="$T/stderr"
    run_case "$c" "$T"
    if [ "$(cat "$T/result")" != 0 ] && wine_crashed_outside_the_dll "$T/stderr"; then
      # Wine itself sometimes faults at an address above 4 GB, where no code
      # of the 32-bit DLL can be: run the case once more and say so.
      mv "$T/output" "$T/output.first" && mv "$T/stderr" "$T/stderr.first"
      run_case "$c" "$T"
      { echo "  note  ran twice: the first run hit Wine's own fault ($(grep -m1 -oE 'at address [0-9A-F]+' "$T/stderr.first"))"
        cat "$T/output"; } >"$T/output.both" && mv "$T/output.both" "$T/output"
    fi
    rm -rf "$T"/prefix*
  ) &
done
wait

passed=0 failed=0
for c in "${cases[@]}"; do
  if [ "$(cat "$work/$c/result" 2>/dev/null)" = 0 ]; then
    echo "PASS  $c"; passed=$((passed + 1))
  else
    echo "FAIL  $c    (logs in $work/$c)"; failed=$((failed + 1))
  fi
  cat "$work/$c/output"
done
echo "e2e: $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
