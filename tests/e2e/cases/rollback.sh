# Rollback against what the machine does meanwhile. Sourced by run.sh.

case_rollback_file_in_use() {
  # Two files outside the package; another process holds the first open with
  # no sharing when the installation rolls back. Rollback tries it five times
  # over about two seconds, leaves its restore to the next restart (4118),
  # forgets its entry and goes on with the other file; the restart gives the
  # original bytes back.
  build_small inuse "Locked${t}Main${t}locked.txt${t}${t}OUTSIDEDIR${t}1
Other${t}Main${t}other.txt${t}${t}OUTSIDEDIR${t}1" \
    "Locked${t}1${t}before${t}after${t}0${t}
Other${t}1${t}before${t}after${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir probe hold
  hold="$(dirname "$dll")/tests/e2e_hold_open.exe"
  [ -f "$hold" ] || { fail "the helper $hold is built"; return; }
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  printf 'before\r\n' >"$T/original"
  printf 'after\r\n' >"$T/updated"
  cp "$T/original" "$dir/locked.txt"
  cp "$T/original" "$dir/other.txt"
  # The probe runs after the update and before the forced failure: it starts
  # the holder, which keeps locked.txt open until C:\probe\release exists.
  probe="$(host_path "$p" 'C:\probe')"
  mkdir -p "$probe"
  cp "$hold" "$probe/hold.exe"
  printf '@echo off\r\nC:\\probe\\hold.exe start C:\\e2e\\locked.txt C:\\probe\\release\r\nexit %%errorlevel%%\r\n' \
    >"$probe/probe.cmd"
  # Not msiexec_in: its wait for the prefix's server would wait for the
  # holder, which waits for the release.
  WINEPREFIX="$p" wine msiexec /i "$work/packages/inuse.msi" /qn /l*v "$T/install.log" \
    'OUTSIDEDIR=C:\e2e\' QX_E2E_PROBE=1 QX_E2E_FAIL=1 2>>"$E2E_STDERR" || rc=$?
  : >"$probe/release"
  WINEPREFIX="$p" wineserver -w
  check "install fails" exit_is_not "$rc" 0
  check "log: the probe started the holder" log_has "$T/install.log" \
    'Action ended [0-9:]+: QX_E2E_Probe\. Return value 1\.'
  check "after rollback locked.txt still holds the installed text" same_bytes "$dir/locked.txt" "$T/updated"
  check "after rollback other.txt is back" same_bytes "$dir/other.txt" "$T/original"
  check "log: 4118 names the file and its backup" log_has "$T/install.log" \
    'C:\\e2e\\locked\.txt will be restored from C:\\e2e\\locked\.txt\.back when the computer restarts\.'
  check "log: nothing else is reported" log_lacks "$T/install.log" 'could not be'
  check "the backup waits for the restart" test -f "$dir/locked.txt.back"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/inuse.msi")"
  WINEPREFIX="$p" wineboot -r 2>>"$E2E_STDERR"
  WINEPREFIX="$p" wineserver -w
  check "after the restart locked.txt holds its original bytes" same_bytes "$dir/locked.txt" "$T/original"
  check "after the restart no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$E2E_STDERR"
}

all_cases+=(rollback_file_in_use)
