# shellcheck shell=bash
# End-to-end cases of the package author's tool, morvane.exe, under Wine:
# lint over a package with every kind of finding and over the example, and
# preview of the example against its real installation. Sourced by run.sh.

tool_exe="${MORVANE_EXE:-$root/build/windows/tool/morvane.exe}"

# Runs the tool in prefix $1 from the packages folder (so that findings name
# the package as given); its output goes to stdout, its status is returned.
tool_in() {
  local prefix="$1"; shift
  (cd "$work/packages" && MORVANE_TOOL_PREFIX="$prefix" MORVANE_EXE="$tool_exe" \
    "$root/scripts/morvane.sh" "$@" 2>>"${E2E_STDERR:-/dev/null}")
}

# "Table(Row) severity Code" of each finding line, sorted (a line begins with
# the package, or with the rows file and line the row was written on).
finding_keys() { sed -n 's/^[^ ]*: \([A-Za-z_]*([^)]*)\): \([a-z]*\) \(M[0-9]*\): .*/\1 \2 \3/p' | sort; }

same_lines() { # found expected
  [ "$1" = "$2" ] && return 0
  echo "        findings differ (< expected, > found):"
  diff <(printf '%s\n' "$2") <(printf '%s\n' "$1") | sed 's/^/        /'
  return 1
}

# The deferred actions whose type in the kit lacks the hide flag 8192: lint
# warns of each (M312) in any package the kit made.
kit_unhidden_actions() {
  tail -n +4 "$root/authoring/tables/CustomAction.idt" | tr -d '\r' |
    awk -F'\t' '$1 != "QX_MorvaneInstall" && int($2 / 8192) % 2 == 0 { print "CustomAction(" $1 ") warning M312" }'
}

query_pkg() { msibuild "$1" -q "$2" >/dev/null; }

case_tool_lint_findings() {
  # One package, every finding once: rows that are wrong in one way each,
  # and the actions, the DLL, the Error table and the rows the kit refuses
  # (a component the package lacks, a rule of no set) spoiled afterwards.
  build_small lintall "Good${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
NoComp${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Never${t}Main${t}app.txt${t}${t}INSTALLDIR${t}8
Bits${t}Main${t}app.txt${t}${t}INSTALLDIR${t}65
Empty${t}Main${t}*.txt${t}${t}INSTALLDIR${t}1
NoDir${t}Main${t}app.txt${t}${t}NOWHERE${t}1
Create${t}Main${t}new*.txt${t}${t}INSTALLDIR${t}1
Append${t}Main${t}log.txt${t}${t}INSTALLDIR${t}1
Enc${t}Main${t}enc.txt${t}${t}INSTALLDIR${t}1" \
    "Good${t}1${t}(unclosed${t}x${t}1${t}
Good${t}2${t}[UNSET_NAME]${t}x${t}0${t}
Good${t}3${t}v[1-2]${t}w${t}0${t}
Good${t}4${t}(a)${t}\$2${t}1${t}
Good${t}5${t}a${t}b${t}4${t}
Good${t}6${t}a${t}b${t}128${t}
Good${t}7${t}text${t}${t}34${t}
Good${t}8${t}(x)?${t}y${t}1${t}
NoComp${t}1${t}a${t}b${t}0${t}
Never${t}1${t}a${t}b${t}0${t}
Bits${t}1${t}a${t}b${t}0${t}
NoDir${t}1${t}a${t}b${t}0${t}
Create${t}1${t}text${t}${t}32${t}
Append${t}1${t}text${t}${t}64${t}
Enc${t}1${t}text${t}${t}32${t}7" || { fail "package builds"; return; }
  local pkg="$work/packages/lintall.msi" bin="$T/binary"
  query_pkg "$pkg" "UPDATE \`QX_MorvaneSet\` SET \`Component\`='Ghost' WHERE \`Key\`='NoComp'"
  query_pkg "$pkg" "INSERT INTO \`QX_Morvane\` (\`MorvaneSet\`, \`Order\`, \`FindPattern\`, \`ReplacePattern\`, \`Options\`) VALUES ('Ghost', 1, 'a', 'b', 0)"
  query_pkg "$pkg" "DELETE FROM \`CustomAction\` WHERE \`Action\`='QX_MorvaneCommit'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Type\`=1025 WHERE \`Action\`='QX_MorvaneRollback'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Type\`=3073, \`Target\`='OnMorvaneConfigs' WHERE \`Action\`='QX_MorvaneConfig'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Source\`='QX_Missing' WHERE \`Action\`='QX_MorvaneInstall'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Source\`='QX_NotDll' WHERE \`Action\`='QX_MorvaneRollback'"
  query_pkg "$pkg" "UPDATE \`InstallExecuteSequence\` SET \`Sequence\`=6700 WHERE \`Action\`='QX_MorvaneInstall'"
  query_pkg "$pkg" "DELETE FROM \`Error\` WHERE \`Error\`=4117"
  # A Binary row whose data is no DLL, beside the real one.
  mkdir -p "$bin" && (cd "$bin" && msiinfo export "$pkg" Binary >Binary.idt) &&
    printf 'not a DLL\n' >"$bin/Binary/notdll.bin" &&
    printf 'QX_NotDll\tnotdll.bin\r\n' >>"$bin/Binary.idt" &&
    (cd "$bin" && msibuild "$pkg" -i Binary.idt) || { fail "the Binary row is added"; return; }

  local p="$T/prefix" rc=0 out expected
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" lint lintall.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint exits 1 (errors)" exit_is "$rc" 1
  expected="$(sort <<'END'
QX_MorvaneSet(NoComp) error M205
QX_MorvaneSet(Never) warning M306
QX_MorvaneSet(Bits) warning M313
QX_MorvaneSet(Empty) warning M307
QX_MorvaneSet(NoDir) warning M309
QX_MorvaneSet(Create) error M203
QX_Morvane(Good,1) error M201
QX_Morvane(Good,2) error M202
QX_Morvane(Good,2) warning M314
QX_Morvane(Good,3) warning M301
QX_Morvane(Good,4) error M215
QX_Morvane(Good,8) error M216
QX_Morvane(Good,5) warning M303
QX_Morvane(Good,6) warning M304
QX_Morvane(Good,7) warning M305
QX_Morvane(Ghost,1) error M204
QX_Morvane(Append,1) warning M311
QX_Morvane(Enc,1) warning M308
CustomAction(QX_MorvaneCommit) error M206
CustomAction(QX_MorvaneRollback) error M207
CustomAction(QX_MorvaneConfig) error M208
CustomAction(QX_MorvaneConfig) warning M312
CustomAction(QX_MorvaneInstall) error M211
InstallExecuteSequence(QX_MorvaneInstall) error M210
Binary(QX_NotDll) error M212
Error(4117) warning M310
QX_MorvaneSet(Empty) warning M350
QX_MorvaneSet(Enc) warning M350
END
)"
  check "lint gives exactly one finding of each kind" same_lines "$(finding_keys <<<"$out")" "$expected"
  check "the compile error gives the library's reason" \
    grep -qE '^[^ ]*/lintall/rules\.rows:1: QX_Morvane\(Good,1\): error M201: FindPattern does not compile as a regular expression: .+' "$T/lint.txt"
  check "a row the kit did not write is named by the package and its key" \
    grep -qE '^lintall\.msi: QX_Morvane\(Ghost,1\): error M204: ' "$T/lint.txt"
  check "the formatting warning shows the pattern before and after" \
    grep -qF 'FindPattern "v[1-2]" becomes "v' "$T/lint.txt"
  check "the last line counts them" grep -qx 'lintall.msi: 13 errors, 15 warnings, 0 notes' "$T/lint.txt"

  # QX_MorvaneInstall missing from the sequence, in a package otherwise right.
  build_small lintseq "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}named${t}0${t}" || { fail "package builds"; return; }
  pkg="$work/packages/lintseq.msi"
  query_pkg "$pkg" "DELETE FROM \`InstallExecuteSequence\` WHERE \`Action\`='QX_MorvaneInstall'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Type\`=11265 WHERE \`Action\`='QX_MorvaneConfig'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Type\`=11521 WHERE \`Action\`='QX_MorvaneRollback'"
  query_pkg "$pkg" "UPDATE \`CustomAction\` SET \`Type\`=11777 WHERE \`Action\`='QX_MorvaneCommit'"
  rc=0
  out="$(tool_in "$p" lint lintseq.msi)" || rc=$?
  check "an action out of the sequence: lint exits 1" exit_is "$rc" 1
  check "an action out of the sequence is its one finding" same_lines "$(finding_keys <<<"$out")" \
    "InstallExecuteSequence(QX_MorvaneInstall) error M209"

  # A file that is no package.
  printf 'not a package\n' >"$work/packages/broken.msi"
  rc=0
  out="$(tool_in "$p" lint broken.msi)" || rc=$?
  check "a file that is no package: lint exits 2" exit_is "$rc" 2
  check "... and says so" grep -qE '^broken\.msi: error M101: the package cannot be read' <<<"$out"
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_lint_example() {
  local p="$T/prefix" rc=0 out expected before
  copy_prefix "$pristine" "$p"
  before="$(md5sum <"$example_pkg")"
  out="$(tool_in "$p" lint example.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint of the example exits 0" exit_is "$rc" 0
  expected="$( { echo "QX_Morvane(Settings,3) warning M311"; kit_unhidden_actions; } | sort)"
  check "the example's one warning is its AppendText rule at repair" same_lines "$(finding_keys <<<"$out")" "$expected"
  rc=0
  tool_in "$p" lint example.msi --werror >/dev/null || rc=$?
  check "with --werror the warning fails lint" exit_is "$rc" 1
  check "lint leaves the package as it was" test "$(md5sum <"$example_pkg")" = "$before"
  check "no tool crashed" no_crash "$T/stderr"
}

# Every file below drive_c but the temporary folders, for "writes nothing".
drive_c_files() {
  (cd "$1/drive_c" && find . \( -ipath '*/appdata/local/temp' -o -ipath './windows/temp' \) -prune -o -print | sort)
}

case_tool_preview_example() {
  local p="$T/prefix" rc=0 out f before_files
  example_prefix "$p"
  # Wine settles its prefix on the first run of a program; the check below
  # compares two runs of the tool.
  tool_in "$p" lint example.msi >/dev/null || true
  WINEPREFIX="$p" wineserver -w
  before_files="$(drive_c_files "$p")"
  local before_keys
  before_keys="$(registry_keys "$p")"
  rm -rf "$T/out"
  out="$(tool_in "$p" preview example.msi --out "$T/out")" || rc=$?
  WINEPREFIX="$p" wineserver -w
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview of the example exits 0" exit_is "$rc" 0
  check "preview wrote nothing under drive_c outside the temporary folders" \
    same_lines "$(drive_c_files "$p")" "$before_files"
  check "preview added or removed no registry key" same_lines "$(registry_keys "$p")" "$before_keys"
  check "preview made no backup record" no_record "$p" "$example_code"
  check "preview registered no product" not_registered "$p" "$example_code"
  check "preview flags settings.ini: a repair appends again" \
    grep -qF "${example_path[settings.ini]} (ANSI), changed: a repair would change this file again" "$T/preview.txt"
  check "preview shows the diff of settings.ini" grep -qF '+By=Morvane Example 1.0.0' "$T/preview.txt"
  check "preview shows installed.txt as created" \
    grep -qF "created    ${example_path[installed.txt]} (UTF-16 LE with byte-order mark)" "$T/preview.txt"
  check "preview lists no file of the excluded manifest.xml" test "$(grep -c 'themes\\manifest.xml' "$T/preview.txt")" = 0

  # The real installation of the same package on the same machine.
  msiexec_in "$p" /i "$example_pkg" /qn /l*v "$T/install.log" || rc=$?
  check "the installation exits 0" exit_is "$rc" 0
  check "the check for a registration sees the installed product" registered "$p" "$example_code"
  for f in "${changed_files[@]}"; do
    check "preview --out $f is the installed file, byte for byte" same_bytes \
      "$T/out/$(win_below_root "${example_path[$f]}")" "$(host_path "$p" "${example_path[$f]}")"
  done
  check "preview --out wrote only the changed files" \
    test "$(find "$T/out" -type f | wc -l)" = "${#changed_files[@]}"
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_preview_target() {
  # --target: a copy of a machine's folders, read by drive root. The copy
  # holds the example's files as installed and the shared products.ini.
  local p="$T/prefix" dir="$T/machine" rc=0 out f
  copy_prefix "$pristine" "$p"
  mkdir -p "$dir/Program Files (x86)/Morvane Example" "$dir/ProgramData/Velmora"
  cp -r "$product_dir/." "$dir/Program Files (x86)/Morvane Example/"
  cp "$root/examples/machine/products.ini" "$dir/ProgramData/Velmora/"
  find "$dir" -type f -print0 | sort -z | xargs -0 md5sum >"$T/machine.before"
  out="$(tool_in "$p" preview example.msi --target "$dir" --out "$T/out")" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview --target exits 0" exit_is "$rc" 0
  local expected="$T/expected"
  mkdir -p "$expected"
  for f in "${changed_files[@]}"; do
    expect_example "$f" >"$expected/$f"
    check "--target: $f as the installation leaves it" same_bytes \
      "$T/out/$(win_below_root "${example_path[$f]}")" "$expected/$f"
  done
  check "--target: the copy of the machine is unchanged" \
    test "$(find "$dir" -type f -print0 | sort -z | xargs -0 md5sum)" = "$(cat "$T/machine.before")"
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_hidden_properties() {
  # A property listed in MsiHiddenProperties never shows in what the tool
  # prints; the files preview --out writes hold its value.
  local secret='Sentinel-7f3a-secret'
  build_small hidden "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}[DB_PASSWORD]${t}0${t}
App${t}2${t}x[0-9] [DB_PASSWORD]${t}y${t}0${t}" || { fail "package builds"; return; }
  local pkg="$work/packages/hidden.msi" p="$T/prefix" rc=0 out
  query_pkg "$pkg" "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('DB_PASSWORD', '$secret')"
  query_pkg "$pkg" "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('MsiHiddenProperties', 'OTHER;DB_PASSWORD')"
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" lint hidden.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint shows the formatted pattern with [DB_PASSWORD] in place of the value" \
    grep -qF 'QX_Morvane(App,2): warning M301: FindPattern "x[0-9] [DB_PASSWORD]" becomes "x [DB_PASSWORD]"' "$T/lint.txt"
  check "lint never prints the value" test "$(grep -cF "$secret" "$T/lint.txt")" = 0
  rc=0
  out="$(tool_in "$p" preview hidden.msi --out "$T/out")" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview's diff shows [DB_PASSWORD]" grep -qF '+name=[DB_PASSWORD]' "$T/preview.txt"
  check "preview never prints the value" test "$(grep -cF "$secret" "$T/preview.txt")" = 0
  printf 'name=%s\r\n' "$secret" >"$T/app.expected"
  check "the file preview --out writes holds the value" same_bytes \
    "$T/out/Program Files (x86)/Morvane E2E/app.txt" "$T/app.expected"
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_conventions() {
  # Usage and version on standard output with exit 0, wherever they are
  # asked for; a wrong command line on standard error with exit 2.
  local p="$T/prefix" rc out err
  copy_prefix "$pristine" "$p"
  local -a asks=("--help" "-h" "help" "help lint" "lint --help" "preview -h" "--version")
  local -a says=("morvane preview PACKAGE.msi" "morvane lint PACKAGE.msi" "morvane --version"
    "--ignore CODE" "--ignore CODE" "--target DIR" "morvane 1.0.0")
  local i
  for i in "${!asks[@]}"; do
    rc=0
    # shellcheck disable=SC2086 # each ask is words
    out="$(tool_in "$p" ${asks[$i]} 2>"$T/err")" || rc=$?
    check "morvane ${asks[$i]}: exit 0" exit_is "$rc" 0
    check "morvane ${asks[$i]}: '${says[$i]}' on standard output" grep -qF -- "${says[$i]}" <<<"$out"
  done
  out="$(tool_in "$p" preview -h)"
  check "preview -h is the usage, not a preview of a package named -h" test "${out:0:22}" = "usage: morvane preview"
  local version
  version="$(strings -el "$dll" | grep -A1 -x FileVersion | tail -n 1)"
  check "--version is the version resource of Morvane.dll ($version)"     test "$(tool_in "$p" --version)" = "morvane $version"
  for i in "lint" "install x.msi" "lint x.msi --ignore M999"; do
    # shellcheck disable=SC2086
    rc="$(E2E_STDERR="$T/usage-err" tool_in "$p" $i >/dev/null; echo "$?")"
    out="$(cat "$T/usage-err")"
    : >"$T/usage-err"
    check "morvane $i: exit 2" exit_is "$rc" 2
    check "morvane $i: the reason and the usage on standard error" grep -qF 'usage: morvane' <<<"$out"
  done

  # --ignore drops a finding and its count; --werror then passes.
  rc=0
  out="$(tool_in "$p" lint example.msi --werror --ignore M311)" || rc=$?
  check "lint --werror --ignore M311 of the example exits 0" exit_is "$rc" 0
  check "... and shows no M311" test "$(grep -c M311 <<<"$out")" = 0
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_preview_agrees() {
  # A set whose component is not in the Component table never runs at
  # install (lint: M205), so preview does not run it either. (The kit
  # refuses such a set: the package is spoiled afterwards.)
  build_small ghost "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Ghost${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}named${t}0${t}
Ghost${t}1${t}name=${t}ghost=${t}0${t}" || { fail "package builds"; return; }
  query_pkg "$work/packages/ghost.msi" "UPDATE \`QX_MorvaneSet\` SET \`Component\`='Mian' WHERE \`Key\`='Ghost'"
  local p="$T/prefix" rc=0 out
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" preview ghost.msi --out "$T/out")" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview says the set never runs" grep -qxF 'Set Ghost: never runs: its Component "Mian" is not in the Component table' "$T/preview.txt"
  printf 'name=named\r\n' >"$T/app.expected"
  check "app.txt as the installation leaves it: the Ghost rule did not run" same_bytes \
    "$T/out/Program Files (x86)/Morvane E2E/app.txt" "$T/app.expected"
  rc=0
  msiexec_in "$p" /i "$work/packages/ghost.msi" /qn /l*v "$T/install.log" || rc=$?
  check "the installation exits 0" exit_is "$rc" 0
  check "the installation leaves the same app.txt" same_bytes "$(host_path "$p" "$small_dir\\app.txt")" "$T/app.expected"
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_preview_per_set() {
  # Two sets over app.txt: the first changes it, the second matches nothing
  # there. Preview names each file for what its own set does, as the
  # installation's log does: changed under the first, unchanged under the
  # second.
  build_small twosets "First${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Second${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "First${t}1${t}@NAME@${t}named${t}0${t}
Second${t}1${t}nowhere${t}x${t}0${t}" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 out
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" preview twosets.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview: the first set changed app.txt, the second left it unchanged" same_lines \
    "$(grep -E '^(Set |  (changed|unchanged) )' "$T/preview.txt")" "$(cat <<END
Set First: app.txt in $small_dir\\
  changed    $small_dir\\app.txt (ANSI)
Set Second: app.txt in $small_dir\\
  unchanged  $small_dir\\app.txt
END
)"
  rc=0
  msiexec_in "$p" /i "$work/packages/twosets.msi" /qn /l*v "$T/install.log" || rc=$?
  check "the installation exits 0" exit_is "$rc" 0
  check "log: the second set left app.txt unchanged" log_has "$T/install.log" \
    'Morvane: set Second: 1 file: 0 changed, 0 created, 0 appended to, 1 unchanged'
  check "no tool crashed" no_crash "$T/stderr"
}

case_tool_package_files() {
  # Lint runs the rules over the package's own app.txt (ANSI): a rule that
  # matches nothing there, and a non-ASCII replacement into it, are
  # warnings. Preview shows each rule's matches.
  build_small ownfiles "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}Café${t}0${t}
App${t}2${t}@NMAE@${t}x${t}0${t}
App${t}3${t}a${t}A${t}2${t}" --codepage 1252 || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 out
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" lint ownfiles.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint exits 0 (warnings only)" exit_is "$rc" 0
  check "lint warns of the rule that matches nothing and of the non-ASCII text" \
    same_lines "$(finding_keys <<<"$out")" "$(sort <<'END'
QX_Morvane(App,1) warning M317
QX_Morvane(App,2) warning M316
END
)"
  check "M316 names the package's file" grep -qF \
    "QX_Morvane(App,2): warning M316: FindPattern \"@NMAE@\" matches nothing in the package's own file $small_dir\\app.txt, the set's only file" "$T/lint.txt"
  check "M317 names the character and the file" grep -qF \
    "QX_Morvane(App,1): warning M317: ReplacePattern puts non-ASCII text (\"é\") into $small_dir\\app.txt" "$T/lint.txt"
  rc=0
  out="$(tool_in "$p" preview ownfiles.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview: rule 1 made one match in one file" grep -qxF '  rule 1: 1 match in 1 file' "$T/preview.txt"
  check "preview: rule 2 matched nothing" grep -qxF '  rule 2: matched nothing' "$T/preview.txt"
  check "preview: rule 3 (MatchCase) made two matches" grep -qxF '  rule 3: 2 matches in 1 file' "$T/preview.txt"
  check "no tool crashed" no_crash "$T/stderr"
}

# The key lines of the prefix's registry files, without their time stamps.
registry_keys() { cat "$1/system.reg" "$1/user.reg" | grep -a '^\[' | sed 's/\] [0-9]*$/]/' | sort; }

# C:\a\b as the relative host path a/b below a drive-root mapped folder.
win_below_root() { local p="${1#?:\\}"; printf '%s' "${p//\\//}"; }

# Whether the product is registered with the installer in prefix $1 (its
# Uninstall key, under the product code's GUID).
registered() { grep -qiF "Uninstall\\\\$2]" "$1/system.reg" || { echo "        $2 is not registered"; return 1; }; }
not_registered() { ! grep -qiF "$2" "$1/system.reg" "$1/user.reg" || { echo "        $2 is in the registry"; return 1; }; }

case_tool_lint_what_install_does() {
  # What the installation will do, as lint tells it, each finding on its own:
  # one rule puts Cyrillic into the ANSI app.txt (M317; the file cannot take
  # it), while another rule of the same set matches nothing there (M316, not
  # hidden by the first); and a MustMatch rule of a StopOnError set that
  # matches nothing is an error (M240), which the installation bears out.
  build_small lintdoes "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Stop${t}Main${t}app.txt${t}${t}INSTALLDIR${t}17" \
    "App${t}1${t}@NAME@${t}Привет${t}0${t}
App${t}2${t}absent${t}x${t}0${t}
App${t}3${t}name=${t}name=[DB_SERVR]${t}0${t}
Stop${t}1${t}nowhere${t}x${t}256${t}" --codepage 1251 || { fail "package builds"; return; }
  query_pkg "$work/packages/lintdoes.msi" "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('DB_SERVER', 'sql01')"
  local p="$T/prefix" rc=0 out
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" lint lintdoes.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint exits 1 (an error)" exit_is "$rc" 1
  check "lint's findings" same_lines "$(finding_keys <<<"$out" | grep -v M310)" "$(sort <<'END'
QX_Morvane(App,1) warning M317
QX_Morvane(App,2) warning M316
QX_Morvane(App,3) warning M314
QX_Morvane(Stop,1) error M240
END
)"
  check "a misspelt property gets the near name before the --remember advice" \
    grep -qF 'uses [DB_SERVR], which the package does not set (did you mean [DB_SERVER]?): a repair' "$T/lint.txt"
  check "findings name the rows file and line" grep -qE '/lintdoes/rules\.rows:3: QX_Morvane\(App,3\): warning M314' "$T/lint.txt"
  rc=0
  msiexec_in "$p" /i "$work/packages/lintdoes.msi" /qn /l*v "$T/install.log" || rc=$?
  check "... and the installation fails, as M240 said" exit_is_not "$rc" 0
  check "no custom action crashed" no_crash "$T/stderr"
}

case_tool_set_order() {
  # Lint and preview tell the order the sets run in: by Key, code unit by
  # code unit (apple after Zeta), not as the rows file has them; a set whose
  # component the package lacks is left out, and the removal has its own.
  build_small setorder "Zeta${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
apple${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
20Conf${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Main${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Ghost${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
Undo${t}Main${t}app.txt${t}${t}INSTALLDIR${t}2
10Make${t}Main${t}app.txt${t}${t}INSTALLDIR${t}3" \
    "Zeta${t}1${t}zz${t}y${t}0${t}
apple${t}1${t}zz${t}y${t}0${t}
20Conf${t}1${t}zz${t}y${t}0${t}
Main${t}1${t}zz${t}y${t}0${t}
Ghost${t}1${t}zz${t}y${t}0${t}
Undo${t}1${t}zz${t}y${t}0${t}
10Make${t}1${t}zz${t}y${t}0${t}" || { fail "package builds"; return; }
  query_pkg "$work/packages/setorder.msi" "UPDATE \`QX_MorvaneSet\` SET \`Component\`='Mian' WHERE \`Key\`='Ghost'"
  local p="$T/prefix" rc=0 out
  copy_prefix "$pristine" "$p"
  out="$(tool_in "$p" lint setorder.msi)" || true
  printf '%s\n' "$out" >"$T/lint.txt"
  check "lint tells the installation's order, before its summary" same_lines \
    "$(grep -A2 'runs the sets' "$T/lint.txt")" \
    "setorder.msi: the installation runs the sets in this order: 10Make, 20Conf, Main, Zeta, apple
setorder.msi: the removal runs the sets in this order: 10Make, Undo
$(tail -n 1 "$T/lint.txt")"
  out="$(tool_in "$p" preview setorder.msi)" || rc=$?
  printf '%s\n' "$out" >"$T/preview.txt"
  check "preview exits 0" exit_is "$rc" 0
  check "preview tells the order before the first set" same_lines \
    "$(grep -m1 -e 'runs the sets' -e '^Set [^:]*: [^n]' "$T/preview.txt")" \
    "The installation runs the sets in this order: 10Make, 20Conf, Main, Zeta, apple"
  out="$(tool_in "$p" preview setorder.msi --uninstall)" || true
  check "preview --uninstall tells the removal's order" grep -qxF \
    "The removal runs the sets in this order: 10Make, Undo" <<<"$out"
  check "no tool crashed" no_crash "$T/stderr"
}

all_cases+=(tool_lint_what_install_does tool_lint_findings tool_lint_example tool_preview_example tool_preview_target tool_hidden_properties
  tool_conventions tool_preview_agrees tool_preview_per_set tool_package_files tool_set_order)
