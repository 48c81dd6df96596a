# shellcheck shell=bash
# End-to-end cases of the authoring kit itself: rows it refuses before
# msibuild sees them, a command-line property kept for repairs
# (--remember), and the files the sets created removed at uninstall.
# Sourced by run.sh.

case_kit_refusals() {
  # Each bad rows file is refused with its file, line and column, and the
  # package is left as it was.
  local dir="$T/rows" pkg="$T/kit.msi" before out rc
  mkdir -p "$dir"
  (cd "$here/packages" && wixl -a x86 -o "$pkg" small.wxs) || { fail "package builds"; return; }
  printf 'App\t1\tname\tx\t0\t\n' >"$dir/rules.rows"
  printf 'App\tMain\tapp.txt\t\tINSTALLDIR\t1\n' >"$dir/sets.rows"
  # 256 letters of two bytes each: characters are counted, not bytes.
  local long72 long256
  long72="$(printf 'K%.0s' {1..72})" long256="$(printf 'é%.0s' {1..256})"
  local -a rows=(
    "App${t}Main${t}app.txt${t}INSTALLDIR${t}1"
    "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}one"
    "App${t}${t}app.txt${t}${t}INSTALLDIR${t}1"
    "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}2147483648"
    "${long72}X${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1"
    "App${t}Main${t}${long256}${t}${t}INSTALLDIR${t}1"
  )
  local -a says=(
    'sets.rows line 2: 5 fields, expected 6'
    'sets.rows line 2: Options is "one", not a number'
    'sets.rows line 2: Component is empty, but the column needs a value'
    'sets.rows line 2: Options is 2147483648, outside -2147483647 to 2147483647'
    'sets.rows line 2: Key holds 73 characters; the column takes at most 72'
    'sets.rows line 2: FileName holds 256 characters; the column takes at most 255'
  )
  before="$(md5sum <"$pkg")"
  local i
  for i in "${!rows[@]}"; do
    printf '# a comment, then the row\n%s\n' "${rows[$i]}" >"$dir/sets.rows"
    rc=0
    out="$("$root/authoring/add-morvane.sh" "$pkg" --dll "$dll" --sets "$dir/sets.rows" --rules "$dir/rules.rows" 2>&1)" || rc=$?
    check "row $((i + 1)) is refused" exit_is "$rc" 1
    check "row $((i + 1)): ${says[$i]}" grep -qF "${says[$i]}" <<<"$out"
    check "row $((i + 1)): the package is as it was" test "$(md5sum <"$pkg")" = "$before"
  done
  # A text of many megabytes that the package refuses is not echoed whole.
  head -c 3000000 /dev/zero | tr '\0' 'a' >"$dir/big.txt"
  printf 'App\t1\tname\t@file:big.txt\t0\t\n' >"$dir/rules.rows"
  printf "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1\n" >"$dir/sets.rows"
  out="$("$root/authoring/add-morvane.sh" "$pkg" --dll "$dll" --sets "$dir/sets.rows" --rules "$dir/rules.rows" 2>&1)" || true
  check "whatever becomes of a 3 MB text, the kit says less than 1000 characters" test "${#out}" -lt 1000
  rc=0
  out="$("$root/authoring/add-morvane.sh" -h 2>/dev/null)" || rc=$?
  check "-h prints the usage to standard output with exit 0" test "$rc:${out:0:20}" = "0:Adds Morvane to an e"
  rc=0
  "$root/authoring/add-morvane.sh" "$pkg" >/dev/null 2>&1 || rc=$?
  check "a missing option is a usage error (2)" exit_is "$rc" 2
}

# The one-file product whose app.txt gets the server's name: name=@NAME@
# becomes name=Server=VALUE; at install, and again at each repair.
server_rules="App${t}1${t}@NAME@|Server=\\w*;${t}Server=[DB_SERVER];${t}1${t}"
app_line() { file_holds_line "$(host_path "$1" "$small_dir\\app.txt")" "$2"; }

case_kit_remember() {
  build_small remember "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" "$server_rules" \
    --remember DB_SERVER || { fail "package builds"; return; }
  build_small forget "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" "$server_rules" ||
    { fail "package builds"; return; }
  local name p rc
  for name in remember forget; do
    p="$T/prefix-$name" rc=0
    copy_prefix "$pristine" "$p"
    msiexec_in "$p" /i "$work/packages/$name.msi" /qn /l*v "$T/$name-install.log" DB_SERVER=sql01 || rc=$?
    check "$name: install exits 0" exit_is "$rc" 0
    check "$name: the install writes the command line's value" app_line "$p" 'name=Server=sql01;'
    # A repair without the property (msiexec /f is not implemented in Wine 8;
    # /fomus returns 69 with an empty log).
    rc=0
    msiexec_in "$p" /i "$work/packages/$name.msi" /qn /l*v "$T/$name-repair.log" REINSTALL=ALL REINSTALLMODE=omus || rc=$?
    check "$name: repair exits 0" exit_is "$rc" 0
  done
  check "with --remember the repair keeps sql01" app_line "$T/prefix-remember" 'name=Server=sql01;'
  check "without it the repair empties the value (what --remember is for)" app_line "$T/prefix-forget" 'name=Server=;'
  # A value given again on the command line wins over the remembered one,
  # and is remembered in its place.
  p="$T/prefix-remember" rc=0
  msiexec_in "$p" /i "$work/packages/remember.msi" /qn /l*v "$T/again.log" REINSTALL=ALL REINSTALLMODE=omus DB_SERVER=sql02 || rc=$?
  check "a repair with DB_SERVER=sql02 exits 0" exit_is "$rc" 0
  check "... and writes sql02" app_line "$p" 'name=Server=sql02;'
  rc=0
  msiexec_in "$p" /i "$work/packages/remember.msi" /qn /l*v "$T/third.log" REINSTALL=ALL REINSTALLMODE=omus || rc=$?
  check "the next repair keeps sql02" app_line "$p" 'name=Server=sql02;'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_kit_removes_created() {
  # A set that creates created.txt: the kit gives it a RemoveFile row, so
  # the uninstall removes the file, and the product's folder with it. A
  # file that a set run at uninstall still works on stays (the example's
  # installed.txt, see case uninstall).
  build_small created "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
New${t}Main${t}created.txt${t}${t}INSTALLDIR${t}1" \
    "App${t}1${t}@NAME@${t}named${t}0${t}
New${t}1${t}made by Morvane${t}${t}32${t}0" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" "$small_dir")"
  msiexec_in "$p" /i "$work/packages/created.msi" /qn /l*v "$T/install.log" || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check "install created created.txt" file_holds_line "$dir/created.txt" 'made by Morvane'
  rc=0
  msiexec_in "$p" /x "$work/packages/created.msi" /qn /l*v "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "the uninstall removed created.txt" absent "$dir/created.txt"
  check "... and the product's folder" absent "$dir"
  check "no custom action crashed" no_crash "$T/stderr"
}

case_kit_created_folder_missing() {
  # A set creates its file in a folder that nothing makes (NOWHERE, given
  # on the command line): the log says the folder is missing, with the
  # kit's wording of 4140; nothing is made, and the other set still runs.
  build_small nowhere "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1
New${t}Main${t}created.txt${t}${t}NOWHERE${t}1" \
    "App${t}1${t}@NAME@${t}named${t}0${t}
New${t}1${t}made by Morvane${t}${t}32${t}0" || { fail "package builds"; return; }
  local p="$T/prefix" rc=0 dir
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" "$small_dir")"
  msiexec_in "$p" /i "$work/packages/nowhere.msi" /qn /l*v "$T/install.log" \
    "NOWHERE=$small_dir\\nodir" || rc=$?
  check "install exits 0 (the set does not stop on error)" exit_is "$rc" 0
  check "log: 4140 names the file and says its folder is missing" log_has "$T/install.log" \
    'The file C:\\Program Files \(x86\)\\Morvane E2E\\nodir\\created\.txt could not be created: the folder it goes in does not exist\.'
  check "log: not the plain failed write (4116)" log_lacks "$T/install.log" 'could not be written to the file'
  check "the folder was not made" absent "$dir/nodir"
  check "the other set changed app.txt" file_holds_line "$dir/app.txt" 'name=named'
  check "no custom action crashed" no_crash "$T/stderr"
}

case_kit_remember_default() {
  # DB_SERVER has a default in the Property table. The command line's value
  # is remembered and comes back at a repair (not the default); a later
  # command line wins; the uninstall takes the remembered value away.
  local dir="$work/packages/default" pkg="$work/packages/default.msi" p="$T/prefix" rc=0
  mkdir -p "$dir"
  printf '%s\n' "App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" >"$dir/sets.rows"
  printf '%s\n' "$server_rules" >"$dir/rules.rows"
  { (cd "$here/packages" && wixl -a x86 -o "$pkg" small.wxs) &&
    msibuild "$pkg" -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('DB_SERVER', 'fallback')" &&
    "$root/authoring/add-morvane.sh" "$pkg" --dll "$dll" --sets "$dir/sets.rows" \
      --rules "$dir/rules.rows" --remember DB_SERVER >/dev/null &&
    add_test_actions "$pkg"; } || { fail "package builds"; return; }
  copy_prefix "$pristine" "$p"
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/install.log" DB_SERVER=sql01 || rc=$?
  check "install with DB_SERVER=sql01 exits 0" exit_is "$rc" 0
  check "... and writes sql01" app_line "$p" 'name=Server=sql01;'
  rc=0
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/repair.log" REINSTALL=ALL REINSTALLMODE=omus || rc=$?
  check "a repair without it exits 0" exit_is "$rc" 0
  check "... and keeps the remembered sql01, not the default" app_line "$p" 'name=Server=sql01;'
  rc=0
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/again.log" REINSTALL=ALL REINSTALLMODE=omus DB_SERVER=sql02 || rc=$?
  check "a repair with DB_SERVER=sql02 writes sql02" app_line "$p" 'name=Server=sql02;'
  msiexec_in "$p" /i "$pkg" /qn /l*v "$T/third.log" REINSTALL=ALL REINSTALLMODE=omus || true
  check "the next repair keeps sql02" app_line "$p" 'name=Server=sql02;'
  check "the registry holds the remembered value" grep -qa '"DB_SERVER"="sql02"' "$p/system.reg"
  rc=0
  msiexec_in "$p" /x "$pkg" /qn /l*v "$T/uninstall.log" || rc=$?
  check "uninstall exits 0" exit_is "$rc" 0
  check "the uninstall removed the remembered value" not_grep '"DB_SERVER"=' "$p/system.reg"
  # Without a command-line value the default is what is written, and kept.
  local q="$T/prefix-default"
  copy_prefix "$pristine" "$q"
  msiexec_in "$q" /i "$pkg" /qn /l*v "$T/install2.log" || true
  msiexec_in "$q" /i "$pkg" /qn /l*v "$T/repair2.log" REINSTALL=ALL REINSTALLMODE=omus || true
  check "without a command line the default is written and kept" app_line "$q" 'name=Server=fallback;'
  check "no custom action crashed" no_crash "$T/stderr"
}

not_grep() { ! grep -qa "$1" "$2" || { echo "        $2 holds $1"; return 1; }; }

case_kit_refuses_untouched() {
  # What the kit refuses leaves the package's bytes as they were: a row the
  # code page cannot hold (before msibuild could crash on it), a set whose
  # component is not in the package, a rule of a set that is not in the
  # rows, two sets or two rules with one key. Each refusal names the line.
  local dir="$T/rows" pkg="$T/kit.msi" before out rc i
  mkdir -p "$dir"
  (cd "$here/packages" && wixl -a x86 -o "$pkg" small.wxs) || { fail "package builds"; return; }
  before="$(md5sum <"$pkg")"
  local app="App${t}Main${t}app.txt${t}${t}INSTALLDIR${t}1" rule="App${t}1${t}name${t}x${t}0${t}"
  # sets | rules | extra arguments | what the kit says
  local -a cases=(
    "$app|App${t}1${t}name${t}Привет${t}0${t}|--codepage 1252|rules.rows line 2: the row holds a character that code page 1252 lacks"
    "App${t}Mian${t}app.txt${t}${t}INSTALLDIR${t}1|$rule||sets.rows line 2: Component Mian is not in the package's Component table"
    "$app|Ghost${t}1${t}name${t}x${t}0${t}||rules.rows line 2: MorvaneSet Ghost is no Key of the sets file"
    "$app
$app|$rule||sets.rows line 3: a second file set with the Key App, as line 2 does"
    "$app|$rule
App${t}1${t}other${t}y${t}0${t}||rules.rows line 3: a second rule of one set with the MorvaneSet and Order App,1, as line 2 does"
  )
  for i in "${!cases[@]}"; do
    IFS='|' read -r -d '' sets rules extra says <<<"${cases[$i]}" || true
    says="${says%$'\n'}"
    printf '# a comment, then the rows\n%s\n' "$sets" >"$dir/sets.rows"
    printf '# a comment, then the rows\n%s\n' "$rules" >"$dir/rules.rows"
    rc=0
    # shellcheck disable=SC2086 # extra holds options
    out="$("$root/authoring/add-morvane.sh" "$pkg" --dll "$dll" --sets "$dir/sets.rows" --rules "$dir/rules.rows" $extra 2>&1)" || rc=$?
    check "case $((i + 1)) is refused" exit_is "$rc" 1
    check "case $((i + 1)): $says" grep -qF "$says" <<<"$out"
    check "case $((i + 1)): the package's bytes are as they were" test "$(md5sum <"$pkg")" = "$before"
  done
  # A failing msibuild (a stand-in that crashes, as msibuild did on a code
  # page it could not take) leaves the package as it was, too.
  mkdir -p "$T/bin"
  printf '#!/bin/sh\ncase "$*" in *QX_Morvane.idt*) kill -SEGV $$ ;; esac\nexec %s "$@"\n' "$(command -v msibuild)" >"$T/bin/msibuild"
  chmod +x "$T/bin/msibuild"
  printf '%s\n' "$app" >"$dir/sets.rows"; printf '%s\n' "$rule" >"$dir/rules.rows"
  rc=0
  out="$(PATH="$T/bin:$PATH" "$root/authoring/add-morvane.sh" "$pkg" --dll "$dll" --sets "$dir/sets.rows" --rules "$dir/rules.rows" 2>&1)" || rc=$?
  check "a crashed msibuild fails the kit" exit_is "$rc" 1
  check "... which says so" grep -qF "msibuild failed (exit 139)" <<<"$out"
  check "... and the package's bytes are as they were" test "$(md5sum <"$pkg")" = "$before"
  check "... with no copy left beside it" test -z "$(ls "$T" | grep add-morvane)"
}

all_cases+=(kit_refusals kit_remember kit_removes_created kit_created_folder_missing kit_remember_default kit_refuses_untouched)
