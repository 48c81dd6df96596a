# End-to-end cases of the hand-off from the immediate action to the deferred
# ones: values the action data cannot carry, secrets kept out of the log, and
# the order in which the sets run. Sourced by run.sh.

# Adds an immediate probe action sequenced right after QX_MorvaneInstall
# (4001): it writes the value of MsiHiddenProperties, as the immediate action
# left it, to C:\probe\hidden.txt.
add_hidden_probe() { # package
  msibuild "$1" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('QX_E2E_HiddenProbe', 34, 'TARGETDIR', '\"[SystemFolder]cmd.exe\" /c echo [MsiHiddenProperties]> C:\\probe\\hidden.txt')" \
    -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('QX_E2E_HiddenProbe', 4004)" >/dev/null
}

# The three deferred actions' types in a package, "Config Rollback Commit".
deferred_types() {
  msiinfo export "$1" CustomAction | tr -d '\r' | awk -F'\t' '
    $1 == "QX_MorvaneConfig" { c = $2 } $1 == "QX_MorvaneRollback" { r = $2 }
    $1 == "QX_MorvaneCommit" { m = $2 } END { print c " " r " " m }'
}

# The log without Wine's closing property dumps: each runs from its first
# "Property(S): " or "Property(C): " line to the next line that is none of
# its own (a value may run over several lines, so the dump goes as one block).
log_outside_property_dump() {
  log_text "$1" | awk '
    /^Property\([SC]\): / { dump = 1; next }
    dump && /^(MSI \(|Action |=== |Info |Error |Note: |Product: |Windows Installer |Installation )/ { dump = 0 }
    !dump { print }'
}
lacks_outside_dump() { # log text
  local found
  found="$(log_outside_property_dump "$1" | grep -anF -- "$2" | head -n 3)"
  [ -z "$found" ] || { echo "        in $(basename "$1") outside the property dump:"; sed 's/^/          /' <<<"$found"; return 1; }
}
file_holds_line() { # file text: the file's first line (CR dropped) is the text
  [ -f "$1" ] || { echo "        missing: $1"; return 1; }
  local line
  line="$(head -n 1 "$1" | tr -d '\r')"
  [ "$line" = "$2" ] || { echo "        $1 holds \"$line\", expected \"$2\""; return 1; }
}

case_handoff_separator() {
  # A value holding a separator of the action data, from the command line:
  # a property of the data's first section, and a property formatted into a
  # pattern. The immediate action refuses it (4121), schedules nothing, and
  # the installation fails with every file as it was.
  build_small separator "Outside${t}Main${t}outside.txt${t}${t}OUTSIDEDIR${t}1" \
    "Outside${t}1${t}before${t}[QX_E2E_VALUE]${t}0${t}" || { fail "package builds"; return; }
  local pkg="$work/packages/separator.msi" n=0 p rc dir log how where
  local -a values=("QX_TEST_MORVANE_DIRECTORY=C:\\e2e"$'\x01'"x" "QX_E2E_VALUE=after"$'\x02'"more")
  local -a wheres=('property QX_TEST_MORVANE_DIRECTORY' 'table QX_Morvane, row \(Outside, 1\), column ReplacePattern')
  for how in "${values[@]}"; do
    where="${wheres[$n]}"
    n=$((n + 1)) p="$T/prefix$n" log="$T/install$n.log" rc=0
    copy_prefix "$pristine" "$p"
    dir="$(host_path "$p" 'C:\e2e')"
    mkdir -p "$dir" && printf 'before\r\n' >"$dir/outside.txt" && cp "$dir/outside.txt" "$T/outside.orig"
    msiexec_in "$p" /i "$pkg" /qn /l*v "$log" 'OUTSIDEDIR=C:\e2e\' "$how" || rc=$?
    check "$n: install fails" exit_is_not "$rc" 0
    check "$n: log: 4121 names where the value is" log_has "$log" \
      "A value of $where holds a control character that cannot be passed on; the installation stops\."
    check "$n: log: the immediate action failed" log_has "$log" \
      'Action ended [0-9:]+: QX_MorvaneInstall\. Return value (3|0)\.'
    check "$n: log: no deferred action was scheduled" log_lacks "$log" \
      'Action start [0-9:]+: QX_Morvane(Config|Rollback|Commit)\.'
    check "$n: outside.txt is as it was" same_bytes "$dir/outside.txt" "$T/outside.orig"
    check "$n: no backup beside it" no_backups_but "$dir"
    check "$n: no record" no_record "$p" "$(product_code "$pkg")"
  done
  check "no custom action crashed" no_crash "$T/stderr"
}

case_handoff_secret() {
  # A secret of the package formatted into a ReplacePattern: the file gets
  # it, the log does not (outside Wine's closing property dump, which ignores
  # MsiHiddenProperties), and the immediate action has added its three
  # properties to the package's MsiHiddenProperties.
  local secret='S3ntinel-q7Zx41'
  build_small secret "Db${t}Main${t}db.ini${t}${t}OUTSIDEDIR${t}1" \
    "Db${t}1${t}password=.*${t}password=[DB_PASSWORD]${t}1${t}" || { fail "package builds"; return; }
  local pkg="$work/packages/secret.msi"
  msibuild "$pkg" \
    -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('DB_PASSWORD', '$secret')" \
    -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('MsiHiddenProperties', 'DB_PASSWORD')" >/dev/null &&
    add_hidden_probe "$pkg" || { fail "package builds"; return; }
  check "the kit's deferred actions carry the hide flag (11265 11521 11777)" \
    test "$(deferred_types "$pkg")" = "11265 11521 11777"

  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir" "$(host_path "$p" 'C:\probe')"
  printf '[db]\r\npassword=old\r\n' >"$dir/db.ini"
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  printf '[db]\r\npassword=%s\r\n' "$secret" >"$T/db.expected"
  check "db.ini got the secret" same_bytes "$dir/db.ini" "$T/db.expected"
  check "log: the secret appears nowhere outside the closing property dump" \
    lacks_outside_dump "$T/install.log" "$secret"
  check "probe: MsiHiddenProperties holds the package's name and the three properties" \
    file_holds_line "$(host_path "$p" 'C:\probe\hidden.txt')" \
    "DB_PASSWORD;QX_MorvaneRollback;QX_MorvaneCommit;QX_MorvaneConfig"
  check "no backup is left" no_backups_but "$dir"

  # A package made with the earlier types (no hide flag) works as before.
  local old="$work/packages/secret-old.msi"
  cp "$pkg" "$old"
  msibuild "$old" \
    -q "UPDATE \`CustomAction\` SET \`Type\`=3073 WHERE \`Action\`='QX_MorvaneConfig'" \
    -q "UPDATE \`CustomAction\` SET \`Type\`=3329 WHERE \`Action\`='QX_MorvaneRollback'" \
    -q "UPDATE \`CustomAction\` SET \`Type\`=3585 WHERE \`Action\`='QX_MorvaneCommit'" >/dev/null ||
    { fail "the package with the earlier types builds"; return; }
  p="$T/prefix-old" rc=0
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir" "$(host_path "$p" 'C:\probe')"
  printf '[db]\r\npassword=old\r\n' >"$dir/db.ini"
  msiexec_in "$p" /i "$old" /qn /l*v "$T/old.log" 'OUTSIDEDIR=C:\e2e\' QX_E2E_FAIL=1 || rc=$?
  check "earlier types: the failing install exits non-zero" exit_is_not "$rc" 0
  check "earlier types: the update ran" log_has "$T/old.log" 'Action ended [0-9:]+: QX_MorvaneConfig\. Return value 1\.'
  printf '[db]\r\npassword=old\r\n' >"$T/db.orig"
  check "earlier types: rollback gave db.ini back" same_bytes "$dir/db.ini" "$T/db.orig"
  check "earlier types: no backup is left" no_backups_but "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_handoff_set_order() {
  # Sets run in the order of their keys, not of the rows file (nor of the
  # installer's string pool): 20Conf, written first, changes the file that
  # 10Make creates; Alpha runs before Zeta, which creates the file Alpha
  # would change, so Alpha finds nothing; the appends of four sets land in
  # the order of their keys. Main is also a component's name, which puts it
  # first in the string pool.
  build_small order "20Conf${t}Main${t}made2.txt${t}${t}OUTSIDEDIR${t}1
10Make${t}Main${t}made2.txt${t}${t}OUTSIDEDIR${t}1
Zeta${t}Main${t}made.txt${t}${t}OUTSIDEDIR${t}1
Alpha${t}Main${t}made.txt${t}${t}OUTSIDEDIR${t}1
Main${t}Main${t}list.txt${t}${t}OUTSIDEDIR${t}1
M${t}Main${t}list.txt${t}${t}OUTSIDEDIR${t}1
B${t}Main${t}list.txt${t}${t}OUTSIDEDIR${t}1
Y${t}Main${t}list.txt${t}${t}OUTSIDEDIR${t}1
A${t}Main${t}list.txt${t}${t}OUTSIDEDIR${t}1" \
    "20Conf${t}1${t}80${t}8080${t}0${t}
10Make${t}1${t}port=80${t}${t}32${t}0
Zeta${t}1${t}port=80${t}${t}32${t}0
Alpha${t}1${t}80${t}8080${t}0${t}
Main${t}1${t}5${t}${t}64${t}
A${t}1${t}4${t}${t}64${t}
B${t}1${t}2${t}${t}64${t}
M${t}1${t}1${t}${t}64${t}
Y${t}1${t}3${t}${t}64${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\e2e')"
  mkdir -p "$dir" && printf '0' >"$dir/list.txt"
  msiexec_in "$p" /i "$work/packages/order.msi" /qn /l*v "$T/install.log" 'OUTSIDEDIR=C:\e2e\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  printf 'port=8080' >"$T/made.expected"
  check "20Conf changed the file 10Make created" same_bytes "$dir/made2.txt" "$T/made.expected"
  printf 'port=80' >"$T/made.expected"
  check "Alpha ran before Zeta created its file" same_bytes "$dir/made.txt" "$T/made.expected"
  printf '042153' >"$T/list.expected"
  check "the appends are in the order of the keys (A B M Main Y)" same_bytes "$dir/list.txt" "$T/list.expected"
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(handoff_separator handoff_secret handoff_set_order)
