# End-to-end cases of what other users and programs do to the files and the
# backup record around an installation: a program appending to a file while
# the update changes it, and record entries planted by someone who can write
# the record. Sourced by run.sh.

# Checks a file that an appender grew during the installation: its first
# $2 lines are the original ones, all updated or all not (then 4112 names
# the file in the log), and the appender's lines follow, each once and in
# order, as many as it says it wrote.
check_grown() { # name host-file original-lines appender-output log windows-file
  local name="$1" file="$2" lines="$3" log="$5" appended outcome
  appended="$(tr -d '\r' <"$4" | sed -n 's/^appended \([0-9]*\) refused [0-9]*$/\1/p')"
  check "$name: the appender ran and says how many lines it wrote" test -n "$appended"
  [ -n "$appended" ] || return
  echo "        $name: $(tr -d '\r' <"$4")"
  outcome="$(tr -d '\r' <"$file" | awk -v n="$lines" -v k="$appended" '
    NR <= n && /^line [0-9]+ value=new$/ { new++; next }
    NR <= n && /^line [0-9]+ value=old$/ { old++; next }
    NR <= n { print "line " NR " is neither the original nor its update: " $0; bad = 1; exit }
    $0 != "appended " (NR - n) { print "line " NR " should be appended " (NR - n) ": " $0; bad = 1; exit }
    END {
      if (bad) exit
      if (NR != n + k) print "the file has " NR " lines, expected " n " + " k " appended"
      else if (new == n) print "updated"
      else if (old == n) print "unchanged"
      else print new " lines updated and " old " not"
    }')"
  case "$outcome" in
    updated) pass "$name: updated, and none of the $appended appended lines is lost" ;;
    unchanged)
      pass "$name: not updated, and none of the $appended appended lines is lost"
      check "$name: log: 4112 says the file was not updated" log_has "$log" \
        "The file ${6//\\/\\\\}"' could not be read, so its text was not updated\.' ;;
    *) fail "$name: $outcome" ;;
  esac
}

case_growing_file() {
  # Two programs of the machine append numbered lines to two large files
  # while the installation runs: one opens its file for every line, one
  # keeps it open. The update holds a file it changes from its read to its
  # write, sharing only reads, so an append either waits or comes after the
  # new text; a file that another program has open for writing is not
  # updated (4112). No appended line is lost, and none goes unsaid.
  # The appenders are Wine processes: Wine keeps the files' sharing among
  # its own processes only (a host process appending in a shell loop lost
  # 1,709 of 24,904 lines in one run).
  build_small growing "Log${t}Main${t}*.log${t}${t}LOGDIR${t}1" \
    "Log${t}1${t}value=old${t}value=new${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir tool lines=400000 mode pids=()
  tool="$(dirname "$dll")/tests/e2e_append_lines.exe"
  [ -f "$tool" ] || { fail "the helper $tool is built"; return; }
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  # 400,000 lines, 9.6 MB each: long enough a read and write for many
  # appends to meet them.
  awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "line %06d value=old\r\n", i }' >"$dir/each.log"
  cp "$dir/each.log" "$dir/held.log"
  for mode in each held; do
    WINEPREFIX="$p" wine "$tool" "$mode" "C:\\e2e\\$mode.log" 'C:\e2e\stop' >"$T/$mode.out" 2>>"$E2E_STDERR" &
    pids+=($!)
  done
  # Not msiexec_in: its wait for the prefix's server would wait for the
  # appenders, which wait for the stop.
  WINEPREFIX="$p" wine msiexec /i "$work/packages/growing.msi" /qn /l*v "$T/install.log" \
    'LOGDIR=C:\e2e\' 2>>"$E2E_STDERR" || rc=$?
  : >"$dir/stop"
  wait "${pids[@]}"
  WINEPREFIX="$p" wineserver -w
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check_grown "each.log (opened for each line)" "$dir/each.log" "$lines" "$T/each.out" "$T/install.log" 'C:\e2e\each.log'
  check_grown "held.log (kept open)" "$dir/held.log" "$lines" "$T/held.out" "$T/install.log" 'C:\e2e\held.log'
  check "held.log, open for writing throughout, is not updated" log_has "$T/install.log" \
    'The file C:\\e2e\\held\.log could not be read'
  check "no backup is left" no_backups_but "$dir"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/growing.msi")"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(growing_file)

# Plants three entries in the record of product $2 in prefix $1, as someone
# who can write the record would, each naming a backup that no update of its
# file makes: an outside file to be given back from a file of the product's
# folder, the file $3 to be given back from an outside file (which commit
# would delete), and an outside file to be given back from another file of
# its own folder; and an outside file recorded as one the update created,
# with an identity no file of the update had (rollback would delete it).
plant_entries() { # prefix product-code file
  local key="HKCU\\$e2e_record_key\\$2" name data
  while IFS='=' read -r name data; do
    WINEPREFIX="$1" wine reg add "$key" /v "$name" /t REG_SZ /d "$data" /f >/dev/null 2>>"$E2E_STDERR"
  done <<EOT
C:\\e2e\\outside\\victim.txt=C:\\e2e\\app\\evil.txt
$3=C:\\e2e\\outside\\precious.txt
C:\\e2e\\outside\\other.txt=C:\\e2e\\outside\\spare.txt
C:\\e2e\\outside\\made.txt=*|#00000000-0000000000000001
EOT
  WINEPREFIX="$1" wineserver -w
}

# The checks after a run that met the planted entries: each is told (4129)
# and dropped, and no file they name was touched.
check_planted_refused() { # what log prefix outside-before app-folder
  local what="$1" log="$2"
  check "$what: log: 4129 for the outside file to give back from the product's folder" log_has "$log" \
    'The backup record names C:\\e2e\\app\\evil\.txt as the backup of C:\\e2e\\outside\\victim\.txt, which the installation cannot have made; the entry was dropped and neither file was touched\.'
  check "$what: log: 4129 for the outside file to give back from its own folder" log_has "$log" \
    'The backup record names C:\\e2e\\outside\\spare\.txt as the backup of C:\\e2e\\outside\\other\.txt, which the installation cannot have made'
  if [ "$what" = rollback ]; then
    check "$what: log: 4136 for the outside file named as one the installation created" log_has "$log" \
      'The backup record names C:\\e2e\\outside\\made\.txt as a file the installation created, but the file there is not the one it made'
  fi
  check "$what: every outside file keeps its bytes and attributes" diff "$4" <(file_states "$(host_path "$3" 'C:\e2e\outside')")
  check "$what: the planted backup in the product's folder is left" same_bytes "$5/evil.txt" "$T/evil"
  check "$what: log: nothing given back from a planted backup" log_lacks "$log" 'gave C:\\e2e\\outside'
  check "$what: the record is gone" no_record "$3" "$(product_code "$work/packages/planted.msi")"
}

case_planted_record() {
  # Record entries planted before a rollback, a repair and an uninstall:
  # rollback copies no planted backup over a file, and neither rollback nor
  # commit deletes one. An entry for a file that the run changes gets a fresh
  # backup in its place, which gives that file back.
  build_small planted "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Own${t}Main${t}own.txt${t}${t}APPDIR${t}1
Bye${t}Main${t}bye.txt${t}${t}APPDIR${t}2" \
    "App${t}1${t}@NAME@${t}planted${t}0${t}
Own${t}1${t}before${t}after${t}0${t}
Bye${t}1${t}before${t}after${t}0${t}" || { fail "package builds"; return; }
  local pkg="$work/packages/planted.msi" code p rc app outside
  code="$(product_code "$pkg")"
  printf 'attacker\r\n' >"$T/evil"
  printf 'before\r\n' >"$T/before"
  printf 'after\r\n' >"$T/after"
  printf 'name=planted\r\n' >"$T/app.planted"
  for p in "$T/prefix-rollback" "$T/prefix-commit"; do
    copy_prefix "$pristine" "$p"
    app="$(host_path "$p" 'C:\e2e\app')" outside="$(host_path "$p" 'C:\e2e\outside')"
    mkdir -p "$app" "$outside"
    cp "$T/before" "$app/own.txt" && cp "$T/before" "$app/bye.txt" && cp "$T/evil" "$app/evil.txt"
    printf 'victim\r\n' >"$outside/victim.txt"
    printf 'precious\r\n' >"$outside/precious.txt"
    printf 'other\r\n' >"$outside/other.txt"
    printf 'spare\r\n' >"$outside/spare.txt"
    printf 'made\r\n' >"$outside/made.txt"
    file_states "$outside" >"$T/outside.before"
  done

  # Planted before an installation that fails late and rolls back.
  p="$T/prefix-rollback" rc=0 app="$(host_path "$T/prefix-rollback" 'C:\e2e\app')"
  plant_entries "$p" "$code" 'C:\e2e\app\own.txt'
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/rollback.log" 'APPDIR=C:\e2e\app\' QX_E2E_FAIL=1 || rc=$?
  check "rollback: install fails" exit_is_not "$rc" 0
  check "rollback: own.txt is given back from its fresh backup" same_bytes "$app/own.txt" "$T/before"
  check "rollback: log: own.txt given back" log_has "$T/rollback.log" 'Morvane: gave C:\\e2e\\app\\own\.txt back from its backup\.'
  check_planted_refused rollback "$T/rollback.log" "$p" "$T/outside.before" "$app"
  check "rollback: no backup is left" no_backups_but "$app"

  # Planted after an installation, before its repair and then its uninstall.
  p="$T/prefix-commit" rc=0 app="$(host_path "$T/prefix-commit" 'C:\e2e\app')"
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/install.log" 'APPDIR=C:\e2e\app\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check "own.txt is updated" same_bytes "$app/own.txt" "$T/after"
  plant_entries "$p" "$code" "$small_dir\\app.txt"
  rc=0
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/repair.log" REINSTALL=ALL REINSTALLMODE=vamus 'APPDIR=C:\e2e\app\' || rc=$?
  check "repair exits 0" exit_is "$rc" 0
  check "repair: the package's app.txt is updated again" same_bytes "$(host_path "$p" "$small_dir\\app.txt")" "$T/app.planted"
  check_planted_refused repair "$T/repair.log" "$p" "$T/outside.before" "$app"
  check "repair: no backup is left beside app.txt" no_backups_but "$(host_path "$p" "$small_dir")"
  plant_entries "$p" "$code" 'C:\e2e\app\bye.txt'
  rc=0
  msiexec_in "$p" /x "$pkg" /qn /l*v "$T/uninstall.log" 'APPDIR=C:\e2e\app\' || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "uninstall: bye.txt is updated" same_bytes "$app/bye.txt" "$T/after"
  check_planted_refused uninstall "$T/uninstall.log" "$p" "$T/outside.before" "$app"
  check "uninstall: no backup is left" no_backups_but "$app"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(planted_record)
