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
  local p="$T/prefix" rc=0 app system
  copy_prefix "$pristine" "$p"
  app="$(host_path "$p" 'C:\e2e\app')" system="$(host_path "$p" 'C:\e2e\system')"
  mkdir -p "$app" "$system"
  printf 'before\r\n' >"$app/app.txt"
  printf 'system\r\n' >"$system/app.txt" && printf 'system\r\n' >"$system/new.txt"
  printf 'attacker\r\n' >"$system/app.txt.back"
  cp -a "$system" "$T/system.before"
  write_shell_probe "$p" "mv $app $app-moved && ln -s $system $app"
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

case_hard_link() {
  # Hard links to files outside the sets: made by the host's ln, which Wine
  # shows as one file with two names (GetFileInformationByHandle gives a link
  # count of 2). One is beside the set's files before the installation; the
  # update refuses it. Between the update and its end the probe swaps a
  # changed file, a created file and a backup each for a hard link to a file
  # outside, read-only where a deletion would clear the attribute: rollback
  # neither copies a backup over one nor deletes one, commit deletes no such
  # backup, and every file outside keeps its bytes and its attributes.
  build_small hardlink "App${t}Main${t}*.ini${t}${t}APPDIR${t}1
New${t}Main${t}new.txt${t}${t}APPDIR${t}1" \
    "App${t}1${t}before${t}after${t}0${t}
New${t}1${t}created${t}${t}32${t}1" || { fail "package builds"; return; }
  local pkg="$work/packages/hardlink.msi" outcome p rc app outside
  for outcome in commit rollback; do
    p="$T/prefix-$outcome" rc=0
    copy_prefix "$pristine" "$p"
    app="$(host_path "$p" 'C:\e2e\app')" outside="$(host_path "$p" 'C:\e2e\outside')"
    mkdir -p "$app" "$outside"
    printf 'before\r\n' >"$app/own.ini"
    printf 'before\r\n' >"$outside/secret.ini"
    printf 'before\r\n' >"$outside/target.ini"
    printf 'created\r\n' >"$outside/created.txt"
    printf 'backup\r\n' >"$outside/backup.ini"
    chmod a-w "$outside/created.txt" "$outside/backup.ini"
    ln "$outside/secret.ini" "$app/linked.ini"
    file_states "$outside" >"$T/outside.before"
    if [ "$outcome" = commit ]; then
      write_shell_probe "$p" "rm -f $app/own.ini.back && ln $outside/backup.ini $app/own.ini.back"
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" 'APPDIR=C:\e2e\app\' QX_E2E_PROBE=1 || rc=$?
      check "$outcome: install exits 0 (no StopOnError)" exit_is "$rc" 0
      printf 'after\r\n' >"$T/own.after"
      check "$outcome: the set's own file is updated" same_bytes "$app/own.ini" "$T/own.after"
      check "$outcome: log: 4119 for the backup swapped for a hard link" log_has "$T/$outcome.log" \
        'C:\\e2e\\app\\own\.ini\.back is a link, or lies behind one, and was not changed\.'
    else
      write_shell_probe "$p" "rm -f $app/own.ini $app/new.txt && ln $outside/target.ini $app/own.ini && ln $outside/created.txt $app/new.txt"
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" 'APPDIR=C:\e2e\app\' QX_E2E_PROBE=1 QX_E2E_FAIL=1 || rc=$?
      check "$outcome: install fails" exit_is_not "$rc" 0
      check "$outcome: log: the rollback action ran" \
        test "$(log_text "$T/$outcome.log" | grep -caE 'Action start [0-9:]+: QX_MorvaneRollback\.')" -ge 2
      check "$outcome: log: 4119 for the changed file swapped for a hard link" log_has "$T/$outcome.log" \
        'C:\\e2e\\app\\own\.ini is a link, or lies behind one, and was not changed\.'
      check "$outcome: log: 4119 for the created file swapped for a hard link" log_has "$T/$outcome.log" \
        'C:\\e2e\\app\\new\.txt is a link, or lies behind one, and was not changed\.'
      # Both entries stay, with the backup, for a rollback once the links are gone.
      check "$outcome: log: the changed file's entry is kept" log_has "$T/$outcome.log" \
        'The backup record keeps its entry for C:\\e2e\\app\\own\.ini \(backup C:\\e2e\\app\\own\.ini\.back\)'
      check "$outcome: log: the created file's entry is kept" log_has "$T/$outcome.log" \
        'The backup record keeps its entry for C:\\e2e\\app\\new\.txt, a file the installation created'
    fi
    check "$outcome: the probe made its hard links" test -f "$(host_path "$p" 'C:\probe\ok')"
    check "$outcome: log: 4119 for the hard link beside the set's files" log_has "$T/$outcome.log" \
      'C:\\e2e\\app\\linked\.ini is a link, or lies behind one, and was not changed\.'
    check "$outcome: every file outside keeps its bytes and attributes" \
      diff <(cat "$T/outside.before") <(file_states "$outside")
    check "$outcome: log: no update of the hard link" log_lacks "$T/$outcome.log" 'changed C:\\e2e\\app\\linked\.ini'
    [ "$outcome" = rollback ] || check "$outcome: the record is gone" no_record "$p" "$(product_code "$pkg")"
  done
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(hard_link)

case_drive_root() {
  # A set whose Directory is the root of a drive on a file system of its own
  # (a tmpfs, mapped as E:). Wine gives that root the reparse attribute, as
  # Windows gives a volume mounted in a folder, and its final path \\?\E:\;
  # a drive's root is no link anyone could plant, so the files at it and
  # below it are updated and created, then given back by rollback.
  local drive="$T/drive-e"
  mkdir -p "$drive"
  if ! mount -t tmpfs -o size=8m tmpfs "$drive" 2>"$T/mount.err"; then
    echo "  skip  a set at a drive's root on a file system of its own: mounting a tmpfs was refused ($(head -n 1 "$T/mount.err"))"
    return
  fi
  # shellcheck disable=SC2064  # the folder is fixed now; the trap outlives this function
  trap "umount '$drive' 2>/dev/null" EXIT
  build_small root "Root${t}Main${t}*.ini${t}${t}ROOTDIR${t}5
New${t}Main${t}new.txt${t}${t}ROOTDIR${t}1" \
    "Root${t}1${t}before${t}after${t}0${t}
New${t}1${t}created${t}${t}32${t}1" || { fail "package builds"; return; }
  local pkg="$work/packages/root.msi" outcome p rc
  printf 'before\r\n' >"$T/before"
  printf 'after\r\n' >"$T/after"
  for outcome in commit rollback; do
    p="$T/prefix-$outcome" rc=0
    copy_prefix "$pristine" "$p"
    ln -s "$drive" "$p/dosdevices/e:"
    rm -rf "${drive:?}"/*
    mkdir -p "$drive/sub"
    cp "$T/before" "$drive/top.ini" && cp "$T/before" "$drive/sub/deep.ini"
    if [ "$outcome" = commit ]; then
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" 'ROOTDIR=E:\' || rc=$?
      check "$outcome: install exits 0" exit_is "$rc" 0
      check "$outcome: the file at the root is updated" same_bytes "$drive/top.ini" "$T/after"
      check "$outcome: the file in a folder below it is updated" same_bytes "$drive/sub/deep.ini" "$T/after"
      check "$outcome: the file to create at the root is created" test -f "$drive/new.txt"
      check "$outcome: log: the created file" log_has "$T/$outcome.log" 'Morvane: set New: created E:\\new\.txt'
    else
      msiexec_in "$p" /i "$pkg" /qn /l*v "$T/$outcome.log" 'ROOTDIR=E:\' QX_E2E_FAIL=1 || rc=$?
      check "$outcome: install fails" exit_is_not "$rc" 0
      check "$outcome: the file at the root is given back" same_bytes "$drive/top.ini" "$T/before"
      check "$outcome: the file in a folder below it is given back" same_bytes "$drive/sub/deep.ini" "$T/before"
      check "$outcome: the created file is deleted" absent "$drive/new.txt"
      check "$outcome: log: the file at the root given back" log_has "$T/$outcome.log" \
        'Morvane: gave E:\\top\.ini back from its backup\.'
    fi
    check "$outcome: log: the set changed both files" log_has "$T/$outcome.log" \
      'Morvane: set Root: 2 files: 2 changed, 0 created, 0 appended to, 0 unchanged, 0 not text, 0 failed\.'
    check "$outcome: log: nothing taken for a link" log_lacks "$T/$outcome.log" 'is a link'
    check "$outcome: log: no Morvane error" log_lacks "$T/$outcome.log" 'could not be|backup record keeps'
    check "$outcome: no backup is left" no_backups_but "$drive"
    check "$outcome: the record is gone" no_record "$p" "$(product_code "$pkg")"
  done
  check "the tmpfs is unmounted" umount "$drive"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(drive_root)
