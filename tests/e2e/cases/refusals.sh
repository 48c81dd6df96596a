# End-to-end cases of what the update refuses or leaves alone so that no file
# is shredded: patterns that would put their replacement between every two
# characters, programs that a "*" mask takes in, a new text that the ANSI
# code page cannot hold; and an ASCII file that says it is UTF-8. Sourced by
# run.sh.

case_shredding_patterns() {
  # A FindPattern that formats to empty text (a misspelt property) and a
  # regular expression that matches empty text everywhere leave their file
  # as it was and say so (4159); a rule beside them still runs.
  build_small shred "Empty${t}Main${t}empty.ini${t}${t}OUTSIDEDIR${t}1
Star${t}Main${t}star.ini${t}${t}OUTSIDEDIR${t}1
Fine${t}Main${t}fine.ini${t}${t}OUTSIDEDIR${t}1" \
    "Empty${t}1${t}[DB_SRVER]${t}X${t}0${t}
Star${t}1${t}q*${t}X${t}1${t}
Fine${t}1${t}old${t}new${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir f
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  printf 'v=old\r\n' >"$T/original"
  printf 'v=new\r\n' >"$T/fine"
  for f in empty star fine; do cp "$T/original" "$dir/$f.ini"; done
  msiexec_in "$p" /i "$work/packages/shred.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check "empty.ini (empty FindPattern) is unchanged" same_bytes "$dir/empty.ini" "$T/original"
  check "star.ini (q*) is unchanged" same_bytes "$dir/star.ini" "$T/original"
  check "fine.ini is updated" same_bytes "$dir/fine.ini" "$T/fine"
  check "log: 4159 for empty.ini" log_has "$T/install.log" \
    'An update rule could not be applied to the file C:\\e2e\\empty\.ini'
  check "log: 4159 for star.ini" log_has "$T/install.log" \
    'An update rule could not be applied to the file C:\\e2e\\star\.ini'
  check "no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_binaries_left_alone() {
  # A recursive "*" set with StopOnError over a folder of programs: the .dll
  # and .exe hold the text too, with NUL bytes around it; they keep every
  # byte and get no backup, the log says why, and the installation succeeds
  # with the text files changed.
  build_small binaries "All${t}Main${t}*${t}${t}OUTSIDEDIR${t}21" \
    "All${t}1${t}Wine${t}WINE${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir/bin"
  printf 'MZ\x90\x00\x03\x00\x00\x00Wine\x00\x00Wine' >"$dir/bin/app.exe"
  printf 'MZ\x90\x00\x03\x00\x00\x00\x04\x00Wine' >"$dir/bin/lib.dll"
  cp "$dir/bin/app.exe" "$T/app.exe" && cp "$dir/bin/lib.dll" "$T/lib.dll"
  printf 'Wine\r\n' >"$dir/readme.txt"
  printf 'WINE\r\n' >"$T/readme"
  msiexec_in "$p" /i "$work/packages/binaries.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0 with StopOnError" exit_is "$rc" 0
  check "app.exe keeps its bytes" same_bytes "$dir/bin/app.exe" "$T/app.exe"
  check "lib.dll keeps its bytes" same_bytes "$dir/bin/lib.dll" "$T/lib.dll"
  check "readme.txt is updated" same_bytes "$dir/readme.txt" "$T/readme"
  check "log: app.exe left alone as not text" log_has "$T/install.log" \
    'set All: left C:\\e2e\\bin\\app\.exe alone: it is not a text file'
  check "log: lib.dll left alone as not text" log_has "$T/install.log" \
    'set All: left C:\\e2e\\bin\\lib\.dll alone: it is not a text file'
  check "log: no Morvane error" log_lacks "$T/install.log" 'could not be'
  check "no backup is left" no_backups_but "$dir"
  check "the record is gone" no_record "$p" "$(product_code "$work/packages/binaries.msi")"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_ansi_cannot_hold() {
  # A rule puts Cyrillic text into an ANSI .ini on a machine whose code page
  # is 1252: the file is not written with "?" in its place but left as it
  # was (4122); with StopOnError the installation fails and rolls back.
  build_small cyrillic "Ini${t}Main${t}settings.ini${t}${t}OUTSIDEDIR${t}1" \
    "Ini${t}1${t}Greeting=Hello${t}Greeting=Привет${t}0${t}" --codepage 1251 ||
    { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  printf '[Main]\r\nGreeting=Hello\r\n' >"$dir/settings.ini"
  cp "$dir/settings.ini" "$T/original"
  msiexec_in "$p" /i "$work/packages/cyrillic.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0 (no StopOnError)" exit_is "$rc" 0
  check "settings.ini is unchanged" same_bytes "$dir/settings.ini" "$T/original"
  check "log: 4122 names the file" log_has "$T/install.log" \
    'The new text of the file C:\\e2e\\settings\.ini holds a character that the ANSI code page'
  check "log: ... its set and the rule" log_has "$T/install.log" \
    'the file was not changed\. File set: Ini\. Rule: Order 1\.'
  check "no backup is left" no_backups_but "$dir"

  build_small cyrillic-stop "Ini${t}Main${t}settings.ini${t}${t}OUTSIDEDIR${t}17" \
    "Ini${t}1${t}Greeting=Hello${t}Greeting=Привет${t}0${t}" --codepage 1251 ||
    { fail "package builds"; return; }
  p="$T/prefix2" rc=0
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  cp "$T/original" "$dir/settings.ini"
  msiexec_in "$p" /i "$work/packages/cyrillic-stop.msi" /qn /l*v "$T/stop.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "with StopOnError the install fails" exit_is_not "$rc" 0
  check "with StopOnError: settings.ini is unchanged" same_bytes "$dir/settings.ini" "$T/original"
  check "with StopOnError: 4122 is logged" log_has "$T/stop.log" 'C:\\e2e\\settings\.ini holds a character'
  check "with StopOnError: no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_ascii_xml_gets_utf8() {
  # An app.config of ASCII only that declares UTF-8, and a .json, get UTF-8
  # (no mark) when their new text holds more than ASCII; an ASCII .ini stays
  # ANSI.
  build_small asciixml "Conf${t}Main${t}*.config${t}${t}OUTSIDEDIR${t}1
Json${t}Main${t}*.json${t}${t}OUTSIDEDIR${t}1
Ini${t}Main${t}*.ini${t}${t}OUTSIDEDIR${t}1" \
    "Conf${t}1${t}Welcome${t}Café €${t}0${t}
Json${t}1${t}Welcome${t}Café €${t}0${t}
Ini${t}1${t}Welcome${t}Café €${t}0${t}" --codepage 1252 || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir"
  printf '<?xml version="1.0" encoding="utf-8"?>\r\n<add key="Greeting" value="Welcome" />\r\n' >"$dir/app.config"
  printf '<?xml version="1.0" encoding="utf-8"?>\r\n<add key="Greeting" value="Café €" />\r\n' >"$T/app.config"
  printf '{ "greeting": "Welcome" }\r\n' >"$dir/data.json"
  printf '{ "greeting": "Café €" }\r\n' >"$T/data.json"
  printf 'Greeting=Welcome\r\n' >"$dir/plain.ini"
  printf 'Greeting=Café €\r\n' | encode ansi >"$T/plain.ini"
  msiexec_in "$p" /i "$work/packages/asciixml.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check "app.config is UTF-8 without a mark" same_bytes "$dir/app.config" "$T/app.config"
  check "data.json is UTF-8 without a mark" same_bytes "$dir/data.json" "$T/data.json"
  check "plain.ini stays ANSI" same_bytes "$dir/plain.ini" "$T/plain.ini"
  check "no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(shredding_patterns binaries_left_alone ansi_cannot_hold ascii_xml_gets_utf8)
