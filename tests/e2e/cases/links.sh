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
