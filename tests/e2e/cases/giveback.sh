# GiveBackOnUninstall on a file outside the package: installed, then edited as
# a user would (or left), then the product removed. Sourced by run.sh.

giveback_original() { printf '%s\r\n' '[Log]' 'Level=debug' 'Size=10' '' '[Paths]' 'Home=C:\x'; }
giveback_left() { printf '%s\r\n' '[Log]' 'Level=warning' 'Size=10' '' '[Paths]' 'Home=C:\x'; }

# The package (one set over C:\e2e\shared.ini, bits 1 and 512), one per case
# ($pkg), and a prefix with the file in place, installed; $dir is the folder
# on the host.
giveback_install() { # prefix
  local name
  name="giveback-$(basename "$T")"
  pkg="$work/packages/$name.msi"
  [ -f "$pkg" ] || build_small "$name" "Shared${t}Main${t}shared.ini${t}${t}OUTSIDEDIR${t}513" \
    "Shared${t}1${t}Level=debug${t}Level=warning${t}0${t}" || { fail "package builds"; return 1; }
  copy_prefix "$pristine" "$1"
  dir="$(host_path "$1" 'C:\e2e')"
  mkdir -p "$dir"
  giveback_original >"$T/original"
  giveback_left >"$T/left"
  cp "$T/original" "$dir/shared.ini"
  local rc=0
  msiexec_in "$1" /i "$pkg" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check "the install changed shared.ini" same_bytes "$dir/shared.ini" "$T/left"
  check "the original is kept past commit" same_bytes "$dir/shared.ini.back" "$T/original"
}

giveback_uninstall() { # prefix log [property...]
  local p="$1" log="$2" rc=0
  shift 2
  msiexec_in "$p" /x "$pkg" /qn /l*v "$log" "$@" || rc=$?
  return "$rc"
}

case_giveback_left_alone() {
  local p="$T/prefix" dir pkg rc=0
  giveback_install "$p" || return
  giveback_uninstall "$p" "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "shared.ini has its original back, byte for byte" same_bytes "$dir/shared.ini" "$T/original"
  check "log: the file is given back" log_has "$T/uninstall.log" \
    'Morvane: set Shared: gave C:\\e2e\\shared\.ini its original back\.'
  check "no backup is left" no_backups_but "$dir"
  check "the record is gone" no_record "$p" "$(product_code "$pkg")"
  check "the give-back store is gone with its keys" no_vendor_key "$p"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

case_giveback_user_edits() {
  # A user's line elsewhere stays and the installation's change goes; an edit
  # of the installation's own line keeps the user's text, with the original
  # beside it.
  local p="$T/prefix" dir pkg rc=0
  giveback_install "$p" || return
  printf '%s\r\n' '[Log]' 'Level=warning' 'Size=10' '' '[Paths]' 'Home=D:\mine' >"$dir/shared.ini"
  printf '%s\r\n' '[Log]' 'Level=debug' 'Size=10' '' '[Paths]' 'Home=D:\mine' >"$T/merged"
  giveback_uninstall "$p" "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "the user's line stays, the installation's change is gone" same_bytes "$dir/shared.ini" "$T/merged"
  check "log: the merge" log_has "$T/uninstall.log" \
    "Morvane: set Shared: took the installation's change out of C:\\\\e2e\\\\shared\\.ini"
  check "no backup is left" no_backups_but "$dir"

  local q="$T/prefix-same"
  giveback_install "$q" || return
  printf '%s\r\n' '[Log]' 'Level=error' 'Size=10' '' '[Paths]' 'Home=C:\x' >"$T/mine"
  cp "$T/mine" "$dir/shared.ini"
  rc=0
  giveback_uninstall "$q" "$T/uninstall-same.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "an edit of the installation's line is kept as it is" same_bytes "$dir/shared.ini" "$T/mine"
  check "the original is written beside it" same_bytes "$dir/shared.ini.orig" "$T/original"
  check "log: 4145 names both" log_has "$T/uninstall-same.log" \
    'C:\\e2e\\shared\.ini changed since the installation where the installation changed it too: it keeps its text, and its original is beside it as C:\\e2e\\shared\.ini\.orig\.'
  check "no backup is left" no_backups_but "$dir"
  check "the give-back store is gone with its keys" no_vendor_key "$q"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

case_giveback_failed_uninstall() {
  # An uninstall that fails after the give-back rolls it back: the file holds
  # what the installation left, and the kept original and the store's entry
  # stay.
  local p="$T/prefix" dir pkg rc=0
  giveback_install "$p" || return
  # Wine's rollback of an uninstall first puts the removed files back, and
  # halts before any custom rollback action when the product's folder is
  # gone by then: a file the package does not own keeps the folder.
  : >"$(host_path "$p" 'C:\Program Files (x86)\Morvane E2E')/kept.txt"
  giveback_uninstall "$p" "$T/failed.log" QX_E2E_FAIL=1 || rc=$?
  check "the uninstall fails" exit_is_not "$rc" 0
  check "log: the rollback action ran" log_has "$T/failed.log" 'Action start [0-9:]+: QX_MorvaneRollback\..*' 
  check "after its rollback shared.ini holds what the installation left" same_bytes "$dir/shared.ini" "$T/left"
  check "the kept original is still there" same_bytes "$dir/shared.ini.back" "$T/original"
  check "the give-back store keeps the file's entry" registry_has_key "$p" \
    "Software\\Velmora\\Ostrakit\\Morvane Given Back\\$(product_code "$pkg")"
  # The next uninstall is not run here: after Wine's rollback of a removal
  # the component no longer reads as installed, so no set of it takes part
  # in a later uninstall (ApplyOnUninstall sets alike). The stand-in's
  # tests give the file back after such a rollback.
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

case_giveback_repair_between() {
  # A repair after a user's edit updates the file again and keeps the first
  # original: the uninstall gives that back.
  local p="$T/prefix" dir pkg rc=0
  giveback_install "$p" || return
  printf '%s\r\n' '[Log]' 'Level=debug' 'Size=20' >"$dir/shared.ini"
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/repair.log" \
    REINSTALL=ALL REINSTALLMODE=vomus 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "repair exits 0" exit_is "$rc" 0
  printf '%s\r\n' '[Log]' 'Level=warning' 'Size=20' >"$T/repaired"
  check "the repair changed the file again" same_bytes "$dir/shared.ini" "$T/repaired"
  check "the first original is still kept" same_bytes "$dir/shared.ini.back" "$T/original"
  rc=0
  giveback_uninstall "$p" "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "the first original is back" same_bytes "$dir/shared.ini" "$T/original"
  check "no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

case_giveback_preview() {
  # The preview of the removal tells what the uninstall will give back, and
  # writes nothing; the uninstall then does what it told.
  local p="$T/prefix" dir pkg out rc=0
  giveback_install "$p" || return
  printf '%s\r\n' '[Log]' 'Level=warning' 'Size=10' '' '[Paths]' 'Home=D:\mine' >"$T/mine"
  cp "$T/mine" "$dir/shared.ini"
  out="$(tool_in "$p" preview "$(basename "$pkg")" --uninstall)" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview: the file is merged" grep -qxF '  merged           C:\e2e\shared.ini' "$T/preview.txt"
  check "preview: the diff gives the original line back" grep -qxF '+Level=debug'$'\r' "$T/preview.txt"
  check "the preview wrote nothing" same_bytes "$dir/shared.ini" "$T/mine"
  check "the kept original is still there" same_bytes "$dir/shared.ini.back" "$T/original"
  check "the give-back store keeps the file's entry" registry_has_key "$p" \
    "Software\\Velmora\\Ostrakit\\Morvane Given Back\\$(product_code "$pkg")"
  rc=0
  giveback_uninstall "$p" "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  printf '%s\r\n' '[Log]' 'Level=debug' 'Size=10' '' '[Paths]' 'Home=D:\mine' >"$T/merged"
  check "the uninstall merged as the preview told" same_bytes "$dir/shared.ini" "$T/merged"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

all_cases+=(giveback_left_alone giveback_user_edits giveback_failed_uninstall giveback_repair_between
  giveback_preview)

# Version 2 of the one-file product ($pkg2), a major upgrade of version 1
# (packages/small-v2.wxs: an Upgrade row, RemoveExistingProducts after
# InstallValidate), with the set over shared.ini: options $1 (513 with
# GiveBackOnUninstall, 1 without), its rule turning $2 into Level=error.
giveback_v2() { # options find
  local name
  name="giveback2-$1-$(basename "$T")"
  pkg2="$work/packages/$name.msi"
  E2E_WXS=small-v2.wxs build_small "$name" "Shared${t}Main${t}shared.ini${t}${t}OUTSIDEDIR${t}$1" \
    "Shared${t}1${t}$2${t}Level=error${t}0${t}" || { fail "version 2 builds"; return 1; }
}
giveback_v2_left() { printf '%s\r\n' '[Log]' 'Level=error' 'Size=10' '' '[Paths]' 'Home=C:\x'; }
store_of() { echo "Software\\Velmora\\Ostrakit\\Morvane Given Back\\$(product_code "$1")"; }

# The removal of version 1 as a major upgrade to version 2 runs it on
# Windows: with UPGRADINGPRODUCTCODE, the new version's product code. Wine's
# RemoveExistingProducts runs the old version's removal as an installation of
# its own without that property, so the cases remove version 1 this way
# themselves before version 2 is installed; version 2's RemoveExistingProducts
# then finds nothing to remove.
giveback_remove_for_upgrade() { # prefix log
  msiexec_in "$1" /x "$pkg" /qn /l*v "$2" "UPGRADINGPRODUCTCODE=$(product_code "$pkg2")"
}

case_giveback_major_upgrade_with_the_set() {
  # A new version with the set takes the originals over: the old version's
  # removal gives nothing back, the new one changes the file from what the
  # old one left, and its own removal gives the first original back.
  local p="$T/prefix" dir pkg pkg2 rc=0
  giveback_install "$p" || return
  giveback_v2 513 'Level=warning' || return
  giveback_remove_for_upgrade "$p" "$T/remove.log" || rc=$?
  check "the old version's removal exits 0" exit_is "$rc" 0
  check "it gave nothing back" same_bytes "$dir/shared.ini" "$T/left"
  check "log: handed over" log_has "$T/remove.log" \
    'Morvane: set Shared: handed C:\\e2e\\shared\.ini over to the new version'
  check "the old version's store is gone" eval '! registry_has_key "$p" "$(store_of "$pkg")"'
  check "the new version's store has the file" registry_has_key "$p" "$(store_of "$pkg2")"
  rc=0
  msiexec_in "$p" /i "$pkg2" /qn /l*v "$T/upgrade.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "the new version installs" exit_is "$rc" 0
  giveback_v2_left >"$T/v2-left"
  check "version 2 changed what version 1 left" same_bytes "$dir/shared.ini" "$T/v2-left"
  check "log: taken over" log_has "$T/upgrade.log" \
    'Morvane: set Shared: took C:\\e2e\\shared\.ini over from the version'
  check "the first original is still kept, and no other backup" \
    no_backups_but "$dir" "$dir/shared.ini.back"
  check "it holds the first original" same_bytes "$dir/shared.ini.back" "$T/original"
  rc=0
  msiexec_in "$p" /x "$pkg2" /qn /l*v "$T/uninstall.log" || rc=$?
  check "uninstall of version 2 exits 0" exit_is "$rc" 0
  check "the first original is back" same_bytes "$dir/shared.ini" "$T/original"
  check "no backup is left" no_backups_but "$dir"
  check "the give-back store is gone with its keys" no_vendor_key "$p"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

case_giveback_major_upgrade_without_the_set() {
  # A new version without the set gets the file as it was: it is given back
  # before the new version's rules run, and nothing is kept after. Under
  # Wine's own RemoveExistingProducts the old version gives it back itself.
  local p="$T/prefix" q="$T/prefix-wine" dir pkg pkg2 rc=0
  giveback_install "$p" || return
  giveback_v2 1 'Level=debug' || return
  giveback_v2_left >"$T/v2-left"
  giveback_remove_for_upgrade "$p" "$T/remove.log" || rc=$?
  check "the old version's removal exits 0" exit_is "$rc" 0
  check "it handed the file over" same_bytes "$dir/shared.ini" "$T/left"
  rc=0
  msiexec_in "$p" /i "$pkg2" /qn /l*v "$T/upgrade.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "the new version installs" exit_is "$rc" 0
  check "log: the new version gave it back" log_has "$T/upgrade.log" \
    'Morvane: set Shared: gave C:\\e2e\\shared\.ini its original back\.'
  check "the original came back before version 2's rule" same_bytes "$dir/shared.ini" "$T/v2-left"
  check "no backup is left" no_backups_but "$dir"
  check "the give-back store is gone with its keys" no_vendor_key "$p"

  giveback_install "$q" || return
  rc=0
  msiexec_in "$q" /i "$pkg2" /qn /l*v "$T/upgrade-wine.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "Wine's upgrade exits 0" exit_is "$rc" 0
  check "Wine's upgrade: version 2's rule ran over the original" same_bytes "$dir/shared.ini" "$T/v2-left"
  check "Wine's upgrade: no backup is left" no_backups_but "$dir"
  check "Wine's upgrade: the give-back store is gone" no_vendor_key "$q"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

all_cases+=(giveback_major_upgrade_with_the_set giveback_major_upgrade_without_the_set)
