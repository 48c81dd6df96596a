# End-to-end cases of paths the update must not follow: folders that depend
# on msiexec's current folder, and links (Unix symbolic links in the prefix's
# drive_c, which Wine shows as links). Sourced by run.sh.

case_relative_directory() {
  # A set whose directory property is not set gets an empty folder, one whose
  # property holds a relative path a relative one. Both would create their
  # file in the custom action's current folder (the Unix folder msiexec was
  # started from); they change nothing and say why, and the other set runs.
  build_small relative "Unset${t}Main${t}unset.txt${t}${t}UNSETDIR${t}1
Relative${t}Main${t}relative.txt${t}${t}RELDIR${t}1
App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "Unset${t}1${t}created${t}${t}32${t}1
Relative${t}1${t}created${t}${t}32${t}1
App${t}1${t}@NAME@${t}named${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 current="$T/current"
  copy_prefix "$pristine" "$p"
  mkdir -p "$current/rel"
  (cd "$current" && msiexec_in "$p" /i "$work/packages/relative.msi" /qn /l*v "$T/install.log" 'RELDIR=rel\') || rc=$?
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check "log: 4120 for the set without a folder" log_has "$T/install.log" \
    'The folder of file set Unset is not an absolute path \(\); nothing in it was changed\.'
  check "log: 4120 for the relative folder, with its text" log_has "$T/install.log" \
    'The folder of file set Relative is not an absolute path \(rel\\\); nothing in it was changed\.'
  check "nothing was created in msiexec's current folder" test -z "$(find "$current" -type f)"
  printf 'name=named\r\n' >"$T/app.named"
  check "the other set's file is updated" same_bytes "$(host_path "$p" "$small_dir\\app.txt")" "$T/app.named"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/relative.msi")"

  # With StopOnError the same set fails the installation, which rolls back.
  build_small relative-stop "Unset${t}Main${t}unset.txt${t}${t}UNSETDIR${t}17" \
    "Unset${t}1${t}created${t}${t}32${t}1" || { fail "package builds"; return; }
  p="$T/prefix2" rc=0
  copy_prefix "$pristine" "$p"
  (cd "$current" && msiexec_in "$p" /i "$work/packages/relative-stop.msi" /qn /l*v "$T/stop.log") || rc=$?
  check "with StopOnError the install fails" exit_is_not "$rc" 0
  check "with StopOnError: 4120 is logged" log_has "$T/stop.log" \
    'The folder of file set Unset is not an absolute path \(\); nothing in it was changed\.'
  check "with StopOnError: nothing was created in the current folder" test -z "$(find "$current" -type f)"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(relative_directory)

case_link_loop() {
  # Two links back up the tree inside a recursive set: the enumeration
  # finishes, and each file is changed once, by the one path that has no link.
  build_small loop "All${t}Main${t}*.txt${t}${t}OUTSIDEDIR${t}5" \
    "All${t}1${t}+${t}${t}64${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 tree
  copy_prefix "$pristine" "$p"
  tree="$(host_path "$p" 'C:\e2e\tree')"
  mkdir -p "$tree/sub/deep"
  printf 'a' >"$tree/a.txt" && printf 'b' >"$tree/sub/b.txt" && printf 'c' >"$tree/sub/deep/c.txt"
  ln -s .. "$tree/sub/loop" && ln -s ../.. "$tree/sub/deep/loop"
  msiexec_in "$p" /i "$work/packages/loop.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\tree\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  printf 'a+' >"$T/a" && printf 'b+' >"$T/b" && printf 'c+' >"$T/c"
  check "a.txt is changed once" same_bytes "$tree/a.txt" "$T/a"
  check "sub\\b.txt is changed once" same_bytes "$tree/sub/b.txt" "$T/b"
  check "sub\\deep\\c.txt is changed once" same_bytes "$tree/sub/deep/c.txt" "$T/c"
  check "no backup is left" no_backups_but "$tree"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/loop.msi")"
  check "log: no Morvane error" log_lacks "$T/install.log" 'could not be|is a link'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_link_target() {
  # Files and folders of the sets that are links to a system folder: a target
  # file that is a link to a file there, a folder inside a recursive set that
  # leads there, a created file whose folder leads there, and a created file
  # whose name is a link to a file there that does not exist yet. Nothing
  # there is read into a backup, changed or created; each linked file is
  # reported.
  build_small linked "File${t}Main${t}settings.txt${t}${t}APPDIR${t}1
Tree${t}Main${t}*.ini${t}${t}APPDIR${t}5
New${t}Main${t}new.txt${t}${t}CONFDIR${t}1
Planted${t}Main${t}planted.txt${t}${t}APPDIR${t}1" \
    "File${t}1${t}secret${t}changed${t}0${t}
Tree${t}1${t}secret${t}changed${t}0${t}
New${t}1${t}created${t}${t}32${t}1
Planted${t}1${t}created${t}${t}32${t}1" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 app system
  copy_prefix "$pristine" "$p"
  app="$(host_path "$p" 'C:\e2e\app')" system="$(host_path "$p" 'C:\e2e\system')"
  mkdir -p "$app" "$system"
  printf 'secret\r\n' >"$system/secret.txt" && printf 'secret\r\n' >"$system/system.ini"
  printf 'secret\r\n' >"$app/own.ini"
  cp -a "$system" "$T/system.before"
  ln -s "$system/secret.txt" "$app/settings.txt"
  ln -s "$system" "$app/conf"
  ln -s "$system/planted.txt" "$app/planted.txt"
  msiexec_in "$p" /i "$work/packages/linked.msi" /qn /l*v "$T/install.log" \
    'APPDIR=C:\e2e\app\' 'CONFDIR=C:\e2e\app\conf\' || rc=$?
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check "the system folder is untouched, nothing added" diff -r "$T/system.before" "$system"
  printf 'changed\r\n' >"$T/own.changed"
  check "the set's own file is changed" same_bytes "$app/own.ini" "$T/own.changed"
  check "log: 4119 for the target that is a link" log_has "$T/install.log" \
    'C:\\e2e\\app\\settings\.txt is a link, or lies behind one, and was not changed\.'
  check "log: 4119 for the file to create behind a folder link" log_has "$T/install.log" \
    'C:\\e2e\\app\\conf\\new\.txt is a link, or lies behind one, and was not changed\.'
  check "log: 4116 for the file to create whose name a link that leads nowhere took" log_has \
    "$T/install.log" 'The new text could not be written to the file C:\\e2e\\app\\planted\.txt\.'
  check "log: the recursive set did not go through the folder link" log_lacks "$T/install.log" 'system\.ini'
  check "no backup is left" no_backups_but "$app"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/linked.msi")"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_link_swapped() {
  # Between the update and the rollback someone swaps the product's folder
  # for a link to a system folder that holds files of the same names (the
  # probe does it with the host's shell).
  # Rollback must neither copy the backup over the system file nor delete the
  # system's file of the created name.
  build_small swapped "App${t}Main${t}app.txt${t}${t}APPDIR${t}1
New${t}Main${t}new.txt${t}${t}APPDIR${t}1" \
    "App${t}1${t}before${t}after${t}0${t}
New${t}1${t}created${t}${t}32${t}1" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 app system probe
  copy_prefix "$pristine" "$p"
  app="$(host_path "$p" 'C:\e2e\app')" system="$(host_path "$p" 'C:\e2e\system')"
  mkdir -p "$app" "$system"
  printf 'before\r\n' >"$app/app.txt"
  printf 'system\r\n' >"$system/app.txt" && printf 'system\r\n' >"$system/new.txt"
  printf 'attacker\r\n' >"$system/app.txt.back"
  cp -a "$system" "$T/system.before"
  probe="$(host_path "$p" 'C:\probe')"
  mkdir -p "$probe"
  # cmd starts only files named like programs; Wine runs the host's shell
  # under such a name too. The batch waits for the shell's marker.
  cp /bin/sh "$probe/sh.exe"
  printf '@echo off\r\nC:\\probe\\sh.exe -c "mv %s %s && ln -s %s %s && touch %s"\r\n:wait\r\nif not exist C:\\probe\\swapped goto wait\r\nexit 0\r\n' \
    "$app" "$app-moved" "$system" "$app" "$probe/swapped" >"$probe/probe.cmd"
  msiexec_in "$p" /i "$work/packages/swapped.msi" /qn /l*v "$T/install.log" \
    'APPDIR=C:\e2e\app\' QX_E2E_PROBE=1 QX_E2E_FAIL=1 || rc=$?
  check "install fails" exit_is_not "$rc" 0
  check "the probe swapped the folder for a link" test -L "$app"
  check "the system folder is untouched" diff -r "$T/system.before" "$system"
  printf 'after\r\n' >"$T/app.after"
  check "the moved product file still holds the update" same_bytes "$app-moved/app.txt" "$T/app.after"
  printf 'before\r\n' >"$T/app.before"
  check "its backup is kept for a later rollback" same_bytes "$app-moved/app.txt.back" "$T/app.before"
  check "log: the rollback action ran" test "$(log_text "$T/install.log" | grep -caE 'Action start [0-9:]+: QX_MorvaneRollback\.')" -ge 2
  check "log: 4119 for the changed file behind the link" log_has "$T/install.log" \
    'C:\\e2e\\app\\app\.txt is a link, or lies behind one, and was not changed\.'
  check "log: 4119 for the created file behind the link" log_has "$T/install.log" \
    'C:\\e2e\\app\\new\.txt is a link, or lies behind one, and was not changed\.'
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(link_loop link_target link_swapped)
