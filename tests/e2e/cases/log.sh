# shellcheck shell=bash
# End-to-end cases of what an installation tells: the log lines of a
# successful installation (each file, each set, each rule that matched
# nothing, and no pattern or value among them), the progress text, and a
# rule with MustMatch that matches nothing, with and without StopOnError.
# Sourced by run.sh.

# Morvane's own lines of a log, one a line.
morvane_lines() { log_text "$1" | grep -aoE 'Morvane: .*' || true; }
morvane_line() { # log exact-line
  grep -qxF -- "$2" <<<"$(morvane_lines "$1")" || { echo "        not in $(basename "$1"): $2"; return 1; }
}

case_log_lines() {
  local p="$T/prefix" log="$T/install.log" rc=0 d="$example_dir\\"
  example_prefix "$p"
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$log" || rc=$?
  check "install exits 0" exit_is "$rc" 0
  local -a lines=(
    "Morvane: set Settings: changed ${d}settings.ini (ANSI)."
    "Morvane: set Settings: 1 file: 1 changed, 0 created, 0 appended to, 0 unchanged, 0 not text, 0 failed."
    "Morvane: set Configs: changed ${d}conf\\app.config (UTF-8 with byte-order mark)."
    "Morvane: set Configs: changed ${d}conf\\web.config (UTF-8)."
    "Morvane: set Configs: 2 files: 2 changed, 0 created, 0 appended to, 0 unchanged, 0 not text, 0 failed."
    "Morvane: set Themes: changed ${d}data\\layout.xml (UTF-16 LE with byte-order mark)."
    "Morvane: set Themes: changed ${d}data\\themes\\dark.xml (UTF-16 LE with byte-order mark)."
    "Morvane: set Themes: changed ${d}data\\themes\\classic\\classic.xml (UTF-16 LE with byte-order mark)."
    "Morvane: set Themes: 3 files: 3 changed, 0 created, 0 appended to, 0 unchanged, 0 not text, 0 failed."
    "Morvane: set Notes: changed ${d}notes.txt (ANSI)."
    "Morvane: set Installed: created ${d}installed.txt (UTF-16 LE with byte-order mark)."
    "Morvane: set Shared: changed $shared_dir\\products.ini (ANSI)."
  )
  local line
  for line in "${lines[@]}"; do check "log: $line" morvane_line "$log" "$line"; done
  # Every line above, and the commit's none: nothing else of Morvane's.
  check "log: one line per changed file and per set, no more" \
    test "$(morvane_lines "$log" | grep -c .)" = 15
  # The rules' patterns and replacements, and the values they bring in,
  # stay out of Morvane's lines.
  check "log: no pattern, replacement or value in Morvane's lines" \
    test -z "$(morvane_lines "$log" | grep -aE 'Theme=|Port|8080|was=|debug|warning|Status=|MorvaneExample=')"
  # The progress text: the kit's ActionText row describes the action, and
  # the update names the file it begins, at least each set's first (later
  # ones at a pace that keeps the messages few). Wine's log shows the
  # description when the action is scheduled, and an ActionData record as
  # its fields ("1: FILE "), not through the row's template as Windows does.
  check "log: the update action's description" log_has "$log" \
    'Action [0-9:]+: QX_MorvaneConfig\. Updating text files'
  check "log: the update names the first file of a set" log_has "$log" \
    '^(1: |.*File: )C:\\Program Files \(x86\)\\Morvane Example\\data\\layout\.xml ?$'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_must_match() {
  # Rule 1 matches, rule 2 (MustMatch) and rule 3 (without it) match
  # nothing. With StopOnError the installation fails with 4123 and rolls
  # back; without it 4123 is logged and the installation succeeds.
  local name options rc p
  local -A exit_of
  for name in must_stop must_go; do
    options=1; [ "$name" = must_stop ] && options=17
    build_small "$name" "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}$options" \
      "App${t}1${t}@NAME@${t}named${t}0${t}
App${t}2${t}no such text${t}x${t}256${t}
App${t}3${t}nor this${t}y${t}0${t}" || { fail "$name: package builds"; return; }
    p="$T/prefix-$name" rc=0
    copy_prefix "$pristine" "$p"
    msiexec_in "$p" /i "$work/packages/$name.msi" /qn /l*v "$T/$name.log" || rc=$?
    exit_of[$name]=$rc
    check "$name: log: 4123 names the set and the rule's Order" log_has "$T/$name.log" \
      'The rule of Order 2 in file set App has MustMatch \(256\) but matched in none of the files of the set\.'
    check "$name: log: the rule without MustMatch is told" morvane_line "$T/$name.log" \
      "Morvane: set App: rule 3 matched in none of the set's files."
    check "$name: log: rule 2 has no line of its own" log_lacks "$T/$name.log" 'Morvane: set App: rule 2'
    check "$name: log: the set's line counts the failed rule" morvane_line "$T/$name.log" \
      "Morvane: set App: 1 file: 1 changed, 0 created, 0 appended to, 0 unchanged, 0 not text, 0 failed. 1 rule with MustMatch failed."
  done
  check "with StopOnError the install fails" exit_is_not "${exit_of[must_stop]}" 0
  check "with StopOnError: the update action failed" log_has "$T/must_stop.log" \
    'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 3\.|Action ended [0-9:]+: QX_MorvaneConfig\. Return value 0\.'
  check "with StopOnError: the record is gone after the rollback" no_record "$T/prefix-must_stop" \
    "$(product_code "$work/packages/must_stop.msi")"
  check "without StopOnError the install exits 0" exit_is "${exit_of[must_go]}" 0
  check "without StopOnError: app.txt holds rule 1's change" file_holds_line \
    "$(host_path "$T/prefix-must_go" "$small_dir\\app.txt")" 'name=named'
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(log_lines must_match)
