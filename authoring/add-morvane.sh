#!/usr/bin/env bash
# Adds Morvane to an existing installation package (.msi, built by any tool):
# the QX_MorvaneSet and QX_Morvane tables filled with the author's rows
# (and QX_MorvaneOrigin, where each was written, which lint names),
# Morvane's Error texts (tables/Error.idt), the ActionText row of the update
# action (tables/ActionText.idt), Morvane.dll as a Binary row, the four
# CustomAction rows and the immediate action in the InstallExecuteSequence.
# The three deferred actions get the types of
# tables/CustomAction.idt, which carry the hide flag (8192) so the installer
# keeps their data, formatted secrets included, out of its log; running the
# script again on a package made with the earlier types gives it these.
#
#   add-morvane.sh PACKAGE.msi --dll Morvane.dll --sets SETS.rows --rules RULES.rows
#                  [--sequence N] [--codepage CP] [--remember PROPERTY ...]
#   add-morvane.sh -h | --help
#
# --remember PROPERTY (repeatable) keeps a property given on the installation's
# command line for later repairs and upgrades, which do not pass it again: its
# value is written to the registry at install and read back by AppSearch, and
# a value given on a later command line still wins.
#
# The rows files hold the author's rows of QX_MorvaneSet and QX_Morvane, one
# row a line, fields separated by one tab, in the column order of
# tables/QX_MorvaneSet.idt and tables/QX_Morvane.idt; blank lines and lines
# starting with '#' are skipped, and so are the three header lines of an IDT
# file. A field written as @file:NAME takes the exact content of the file NAME
# (relative to the rows file), for texts with line breaks. README.md tells
# what every column means.
#
# The script works on a copy of the package and puts it in the package's
# place only when every step has passed: a refusal, a failed tool or an
# interruption leaves the package as it was. Rows of other tables are kept;
# running the script again replaces what it added before. Needs msibuild,
# msiinfo and iconv.
set -euo pipefail

kit="$(cd "$(dirname "$0")" && pwd)"
tables="$kit/tables"

die() { echo "add-morvane: $*" >&2; exit 1; }
usage_text() { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; }
usage() { usage_text >&2; exit 2; }

package="" dll="" sets="" rules="" sequence=4001 codepage=""
remember=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dll) dll="${2:?}"; shift 2 ;;
    --sets) sets="${2:?}"; shift 2 ;;
    --rules) rules="${2:?}"; shift 2 ;;
    --sequence) sequence="${2:?}"; shift 2 ;;
    --codepage) codepage="${2:?}"; shift 2 ;;
    --remember) remember+=("${2:?}"); shift 2 ;;
    -h|--help) usage_text; exit 0 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$package" ] || die "more than one package given"; package="$1"; shift ;;
  esac
done
[ -n "$package" ] && [ -n "$dll" ] && [ -n "$sets" ] && [ -n "$rules" ] || usage
[ -f "$package" ] || die "no package at $package"
[ -f "$dll" ] || die "no DLL at $dll"
[ -f "$sets" ] || die "no rows file at $sets"
[ -f "$rules" ] || die "no rows file at $rules"
[[ "$sequence" =~ ^[0-9]+$ ]] && [ "$sequence" -le 32767 ] || die "--sequence must be a number up to 32767"
[ -z "$codepage" ] || [[ "$codepage" =~ ^[0-9]+$ ]] || die "--codepage must be a number"
for name in ${remember[@]+"${remember[@]}"}; do
  # Only a public property (upper case) can come from the command line.
  [[ "$name" =~ ^[A-Z_][A-Z0-9_.]*$ ]] && [ "${#name}" -le 52 ] ||
    die "--remember $name: not a public property name (upper-case letters, digits, _ and ., at most 52 characters)"
done
command -v msibuild >/dev/null && command -v msiinfo >/dev/null || die "msibuild and msiinfo (msitools) are needed"

# A DLL without the five entry points gives a package whose every
# installation fails, so refuse it here when the exports can be listed.
objdump="$(command -v i686-w64-mingw32-objdump || command -v objdump || true)"
if [ -n "$objdump" ]; then
  exports="$("$objdump" -p "$dll" 2>/dev/null | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')"
  for name in OnMorvaneInstall OnMorvaneConfig OnMorvaneRollback OnMorvaneCommit; do
    grep -qw "$name" <<<"$exports" || die "$dll does not export $name"
  done
fi

work="$(mktemp -d)"
target="$(cd "$(dirname "$package")" && pwd)/$(basename "$package")"
# The copy that becomes the package, beside it so that moving it into place
# is one rename; removed when the script stops before that.
staged="$target.add-morvane.$$"
trap 'rm -rf "$work"; rm -f "$staged"' EXIT
package="$work/package.msi"
cp "$target" "$package" || die "cannot copy $target to work on"

msi_tables() { msiinfo tables "$package"; }
has_table() { grep -qx "$1" <<<"$(msi_tables)"; }

# Imports IDT files (names relative to $work) into the copy; a failure or a
# crash of msibuild stops the script, the package untouched.
import_idt() {
  local args=() name rc=0
  for name in "$@"; do args+=(-i "$name"); done
  (cd "$work" && msibuild "$package" "${args[@]}") || rc=$?
  [ "$rc" = 0 ] || die "msibuild failed (exit $rc) importing $*: the package is left as it was"
}

# A query that the package refuses names its statement, cut short: a long
# text (a whole file given with @file:) would fill the terminal.
query() {
  msibuild "$package" -q "$1" >/dev/null 2>&1 && return 0
  local shown="${1:0:200}"
  [ "${#1}" -le 200 ] || shown="$shown... (${#1} characters)"
  die "the package refused the query: $shown"
}

# Turns one rows file into the body of an IDT file with $2 fields a row,
# checking each field against its column's type in the table definition $5
# (line 2: s/S text, l/L localizable text, i/I integer, the width after the
# letter; upper case may be empty): a field that must not be empty, a
# number that is no number or does not fit its width, a text longer than
# its column. Each refusal names the rows file, its line and the column.
# @file: fields become a placeholder here; their text goes in afterwards with
# UPDATE queries, since an IDT file cannot hold a line break. Writes the
# body to $3, the (line, field, file) triples of the @file: fields to $4 and
# the rows file's line of each row of the body to $6.
rows_to_idt() {
  local rows="$1" width="$2" body="$3" refs="$4" lines="$6" header types
  header="$(head -n 1 "$5" | tr -d '\r')"
  types="$(sed -n 2p "$5" | tr -d '\r')"
  LC_ALL=C awk -F'\t' -v OFS='\t' -v width="$width" -v header="$header" -v types="$types" \
    -v refs="$refs" -v lines="$lines" -v src="$rows" '
    function refuse(what) {
      printf "add-morvane: %s line %d: %s\n", src, NR, what > "/dev/stderr"; bad = 1
    }
    # Characters of a UTF-8 text: its bytes but the continuation bytes.
    function chars(text,   copy) { copy = text; gsub(/[\200-\277]/, "", copy); return length(copy) }
    function check(i, value,   type, size, limit) {
      type = substr(kind[i], 1, 1); size = substr(kind[i], 2) + 0
      if (value == "") {
        if (type ~ /[sli]/) refuse(name[i] " is empty, but the column needs a value")
        return
      }
      if (type ~ /[iI]/) {
        limit = size == 2 ? 32767 : 2147483647
        if (value !~ /^-?[0-9]+$/) refuse(name[i] " is \"" substr(value, 1, 40) "\", not a number")
        else if (length(value) > 11 || value + 0 > limit || value + 0 < -limit)
          refuse(name[i] " is " value ", outside -" limit " to " limit)
      } else if (size > 0 && value !~ /^@file:/ && chars(value) > size) {
        refuse(name[i] " holds " chars(value) " characters; the column takes at most " size)
      }
    }
    BEGIN { split(header, name, "\t"); split(types, kind, "\t") }
    { sub(/\r$/, "") }
    NR == 1 && $0 == header { skip = 2; next }
    skip > 0 { skip--; next }
    /^#/ || /^[ \t]*$/ { next }
    {
      if (NF != width) {
        refuse(NF " fields, expected " width " (fields are separated by one tab)"); next
      }
      row++
      print NR > lines
      for (i = 1; i <= NF; i++) {
        check(i, $i)
        if ($i !~ /^@file:/) continue
        if (i != 3 && i != 4) refuse("@file: stands only for a FindPattern or ReplacePattern")
        print row "\t" i "\t" substr($i, 7) > refs; $i = "-"
      }
      print
    }
    END { exit bad }' "$rows" >"$body" || die "$rows has malformed rows"
  touch "$refs" "$lines"
}

# Reads a file's exact bytes into the variable named $2 (keeping a final
# line break, which $(...) would drop).
read_exact() { local bytes_; bytes_="$(cat "$1"; printf x)"; printf -v "$2" '%s' "${bytes_%x}"; }

build_table() { # rows-file idt-definition width refs-out -> writes $work/NAME.idt
  local rows="$1" def="$2" width="$3" name
  name="$(basename "$def" .idt)"
  rows_to_idt "$rows" "$width" "$work/$name.body" "$work/$name.refs" "$def" "$work/$name.lines"
  { cat "$def"; cat "$work/$name.body"; } >"$work/$name.idt"
}

build_table "$sets" "$tables/QX_MorvaneSet.idt" 6
build_table "$rules" "$tables/QX_Morvane.idt" 6
[ ! -s "$work/QX_MorvaneSet.refs" ] || die "$sets: @file: stands only for texts of QX_Morvane"

# Rows of a table's body with the rows file's line of each: "line<TAB>row".
numbered() { paste "$work/$1.lines" "$work/$1.body"; }

# Two rows with one key: the installer would keep one of them.
same_key() { # table fields-of-the-key rows-file what
  local found
  found="$(numbered "$1" | LC_ALL=C awk -F'\t' -v n="$2" -v src="$3" -v what="$4" '
    { key = $2; for (i = 2; i <= n; i++) key = key "," $(i + 1) }
    key in seen { printf "add-morvane: %s line %d: %s %s, as line %d does\n", src, $1, what, key, seen[key]; next }
    { seen[key] = $1 }')"
  [ -z "$found" ] || { echo "$found" >&2; exit 1; }
}
same_key QX_MorvaneSet 1 "$sets" "a second file set with the Key"
same_key QX_Morvane 2 "$rules" "a second rule of one set with the MorvaneSet and Order"

# Every rule's set is a row of the sets file, and every set's Component is
# a component of the package: otherwise the rule or the set never runs.
bad="$(LC_ALL=C awk -F'\t' -v src="$rules" 'NR == FNR { known[$2] = 1; next }
  !($2 in known) { printf "add-morvane: %s line %d: MorvaneSet %s is no Key of the sets file: the rule would never run\n", src, $1, $2 }' \
  <(numbered QX_MorvaneSet) <(numbered QX_Morvane))"
[ -z "$bad" ] || { echo "$bad" >&2; exit 1; }
components="$(msiinfo export "$package" Component 2>/dev/null | tr -d '\r' | tail -n +4 | cut -f1)"
bad="$(LC_ALL=C awk -F'\t' -v src="$sets" 'NR == FNR { known[$1] = 1; next }
  !($3 in known) { printf "add-morvane: %s line %d: Component %s is not in the package'"'"'s Component table: the set would never run\n", src, $1, $3 }' \
  <(printf '%s\n' "$components") <(numbered QX_MorvaneSet))"
[ -z "$bad" ] || { echo "$bad" >&2; exit 1; }

# Texts of @file: fields, checked before the package is touched.
declare -a updates=()
rules_dir="$(cd "$(dirname "$rules")" && pwd)"
columns=(MorvaneSet Order FindPattern ReplacePattern Options FileEncoding)
while IFS=$'\t' read -r row field name; do
  file="$name"; [[ "$file" = /* ]] || file="$rules_dir/$file"
  [ -f "$file" ] || die "$rules: no file $name for @file:"
  read_exact "$file" text
  [[ "$text" != *"'"* ]] || die "$name: a text given with @file: cannot hold an apostrophe (') in an msibuild query; put it in a property and write [PROPERTY]"
  key="$(sed -n "${row}p" "$work/QX_Morvane.body")"
  set_key="$(cut -f1 <<<"$key")" order="$(cut -f2 <<<"$key")"
  updates+=("UPDATE \`QX_Morvane\` SET \`${columns[field-1]}\`='$text' WHERE \`MorvaneSet\`='$set_key' AND \`Order\`=$order")
done <"$work/QX_Morvane.refs"

# Non-ASCII text needs a database code page; packages from wixl have none.
current_cp="$(msiinfo export "$package" _ForceCodepage 2>/dev/null | tr -d '\r' | awk -F'\t' 'NF == 2 { print $1 }')"
current_cp="${current_cp:-0}"
ref_files() { cut -f3 "$work/QX_Morvane.refs" | while read -r n; do [[ "$n" = /* ]] && echo "$n" || echo "$rules_dir/$n"; done; }
non_ascii() { LC_ALL=C grep -q '[^[:print:][:space:]]' "$@"; }
if [ -z "$codepage" ] && [ "$current_cp" = 0 ] &&
  non_ascii "$work/QX_MorvaneSet.body" "$work/QX_Morvane.body" $(ref_files); then
  die "the rows hold non-ASCII text and the package has no code page: give --codepage (for example 1252)"
fi
# Each row in the code page the package will have: a character the code
# page lacks would be lost, or crash msibuild, so the row is named instead.
page="${codepage:-$current_cp}"
if [ "$page" != 0 ] && [ "$page" != 65001 ]; then
  printf 'x' | iconv -f UTF-8 -t "CP$page" >/dev/null 2>&1 ||
    die "--codepage $page: not a code page the kit can check the rows against (iconv knows no CP$page)"
  fits() { printf '%s' "$1" | iconv -f UTF-8 -t "CP$page" >/dev/null 2>&1; }
  for table in QX_MorvaneSet QX_Morvane; do
    from="$sets"; [ "$table" = QX_Morvane ] && from="$rules"
    while IFS=$'\t' read -r line row; do
      fits "$row" || die "$from line $line: the row holds a character that code page $page lacks: give the package a code page that has it (--codepage), or keep the text in that code page"
    done < <(numbered "$table")
  done
  while IFS=$'\t' read -r row _ name; do
    file="$name"; [[ "$file" = /* ]] || file="$rules_dir/$file"
    iconv -f UTF-8 -t "CP$page" "$file" >/dev/null 2>&1 ||
      die "$rules line $(sed -n "${row}p" "$work/QX_Morvane.lines"): the text of @file:$name holds a character that code page $page lacks"
  done <"$work/QX_Morvane.refs"
fi
if [ -n "$codepage" ]; then
  printf '\n\n%s\t_ForceCodepage\n' "$codepage" >"$work/_ForceCodepage.idt"
  import_idt _ForceCodepage.idt
fi

# Where each row was written (the rows file and its line), for lint to name
# it so: a set by its Key, a rule by "MorvaneSet,Order".
origin_rows() { # table rows-file fields-of-the-key
  numbered "$1" | LC_ALL=C awk -F'\t' -v OFS='\t' -v t="$1" -v src="$2" -v n="$3" '
    { key = $2; for (i = 2; i <= n; i++) key = key "," $(i + 1); print t, key, src ":" $1 }'
}
{ cat "$tables/QX_MorvaneOrigin.idt"; origin_rows QX_MorvaneSet "$sets" 1; origin_rows QX_Morvane "$rules" 2; } \
  >"$work/QX_MorvaneOrigin.idt"

# The two authoring tables: replaced as a whole, then the long texts.
import_idt QX_MorvaneSet.idt QX_Morvane.idt QX_MorvaneOrigin.idt
for q in "${updates[@]}"; do query "$q"; done

# Binary: msibuild replaces a whole table, so the rows already there go out
# with their streams (msiinfo writes each into Binary/ in the current
# folder) and come back in beside Morvane.dll.
mkdir -p "$work/Binary"
if has_table Binary; then
  (cd "$work" && msiinfo export "$package" Binary) | tr -d '\r' |
    awk -F'\t' 'NR > 3 && $1 != "QX_MorvaneDll"' >"$work/Binary.rows"
else
  : >"$work/Binary.rows"
fi
cp "$dll" "$work/Binary/Morvane.dll"
{ cat "$tables/Binary.idt"; cat "$work/Binary.rows"; } >"$work/Binary.idt"
import_idt Binary.idt

# CustomAction: rows added to the table the package already has, so its own
# actions (inline scripts with line breaks among them) are never rewritten.
if has_table CustomAction; then
  tail -n +4 "$tables/CustomAction.idt" | while IFS=$'\t' read -r action type source target; do
    query "DELETE FROM \`CustomAction\` WHERE \`Action\`='$action'"
    query "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('$action', $type, '$source', '$target')"
  done
else
  import_idt "$tables/CustomAction.idt"
fi

has_table InstallExecuteSequence || die "the package has no InstallExecuteSequence"
query "DELETE FROM \`InstallExecuteSequence\` WHERE \`Action\`='QX_MorvaneInstall'"
query "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('QX_MorvaneInstall', $sequence)"

# Error: the package's own wording of these numbers wins.
if has_table Error; then
  present="$(msiinfo export "$package" Error | tail -n +4 | cut -f1)"
  tail -n +4 "$tables/Error.idt" | while IFS=$'\t' read -r number message; do
    grep -qx "$number" <<<"$present" || query "INSERT INTO \`Error\` (\`Error\`, \`Message\`) VALUES ($number, '$message')"
  done
else
  import_idt "$tables/Error.idt"
fi

# ActionText: what the progress dialog shows while the update runs (its
# description, and the file it is at). The package's own row wins.
if has_table ActionText; then
  present="$(msiinfo export "$package" ActionText | tail -n +4 | cut -f1)"
  tail -n +4 "$tables/ActionText.idt" | while IFS=$'\t' read -r action description template; do
    grep -qx "$action" <<<"$present" || query "INSERT INTO \`ActionText\` (\`Action\`, \`Description\`, \`Template\`) VALUES ('$action', '$description', '$template')"
  done
else
  import_idt "$tables/ActionText.idt"
fi

# ------------------------------------------------------------------------
# Rows of standard tables that the kit owns are named QX_Morvane...; a new
# run deletes those of the run before and adds its own.

# The rows of a table, without the three header lines.
table_rows() { has_table "$1" && msiinfo export "$package" "$1" | tr -d '\r' | tail -n +4 || true; }
property_value() { table_rows Property | awk -F'\t' -v n="$1" '$1 == n { print $2 }'; }
# Creates an empty table from its definition (three tab-separated lines)
# when the package lacks it.
ensure_table() { # name columns types keys
  has_table "$1" && return 0
  printf '%s\n%s\n%s\n' "$2" "$3" "$4" >"$work/$1.idt"
  import_idt "$1.idt"
}
delete_own_rows() { # table key-column
  local key
  while IFS= read -r key; do
    [ -n "$key" ] && query "DELETE FROM \`$1\` WHERE \`$2\`='$key'"
  done < <(table_rows "$1" | awk -F'\t' '$1 ~ /^QX_Morvane(Created|Remember|Save|Restore)_/ { print $1 }')
}
sequence_of() { table_rows "$1" | awk -F'\t' -v a="$2" '$1 == a { print $3 }'; }
# Puts a standard action at its usual place when the sequence lacks it.
ensure_action() { # sequence action number
  [ -n "$(sequence_of "$1" "$2")" ] ||
    query "INSERT INTO \`$1\` (\`Action\`, \`Sequence\`) VALUES ('$2', $3)"
}
no_quote() { [[ "$2" != *"'"* ]] || die "$1 holds an apostrophe ('), which msibuild's queries cannot write"; }

ensure_table RemoveFile $'FileKey\tComponent_\tFileName\tDirProperty\tInstallMode' \
  $'s72\ts72\tL255\ts72\ti2' $'RemoveFile\tFileKey'
delete_own_rows RemoveFile FileKey

# Uninstall removes what the sets created: a RemoveFile row (at removal of
# the set's component) for each set whose first content rule has
# CreateIfMissing, whose Directory is a Directory table entry and whose
# FileName is one name. A file that a set run at uninstall (ApplyOnUninstall)
# still works on is left to that set: the installer removes files before
# Morvane's uninstall sets run.
directories="$(table_rows Directory | cut -f1)"
creating_sets="$(LC_ALL=C awk -F'\t' '
  { content = (int($5 / 32) % 2) || (int($5 / 64) % 2) }
  content && (!($1 in first) || $2 + 0 < order[$1]) { first[$1] = int($5 / 32) % 2; order[$1] = $2 + 0 }
  END { for (s in first) if (first[s]) print s }' "$work/QX_Morvane.body")"
removed=0
# (Fields are split at \037: read collapses runs of tabs, empty fields with them.)
while IFS=$'\037' read -r key component name excluded directory options; do
  grep -qxF -- "$key" <<<"$creating_sets" || continue
  grep -qxF -- "$directory" <<<"$directories" || continue
  [[ "$name" != *[*?]* ]] || continue
  kept=0
  while IFS=$'\037' read -r _ _ mask _ dir2 options2; do
    # shellcheck disable=SC2053 # the set's FileName is a mask
    if [ $((options2 & 2)) -ne 0 ] && [ "$dir2" = "$directory" ] && [[ "${name,,}" == ${mask,,} ]]; then kept=1; fi
  done < <(tr '\t' '\037' <"$work/QX_MorvaneSet.body")
  [ "$kept" = 0 ] || continue
  no_quote "$sets: FileName $name" "$name"
  removed=$((removed + 1))
  query "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`FileName\`, \`DirProperty\`, \`InstallMode\`) VALUES ('QX_MorvaneCreated_$removed', '$component', '$name', '$directory', 2)"
done < <(tr '\t' '\037' <"$work/QX_MorvaneSet.body")
[ "$removed" = 0 ] || ensure_action InstallExecuteSequence RemoveFiles 3500

# --remember: the standard way to keep a command-line property. At install
# the Registry table writes the value under the product's key; AppSearch
# reads it back (RegLocator) at every later run. A value given on the
# command line wins: QX_MorvaneSave_P copies it before AppSearch and
# QX_MorvaneRestore_P puts it back after. A default in the Property table is
# no value of the command line: its copy QX_MORVANE_DEFAULT_P lets the save
# tell the two apart, so that the remembered value, not the default, comes
# back at a repair. The property is made Secure, so that a value set in the
# user interface reaches the installation.
ensure_table Registry $'Registry\tRoot\tKey\tName\tValue\tComponent_' \
  $'s72\ti2\tl255\tL255\tL0\ts72' $'Registry\tRegistry'
ensure_table RegLocator $'Signature_\tRoot\tKey\tName\tType' $'s72\ti2\ts255\tS255\tI2' $'RegLocator\tSignature_'
ensure_table AppSearch $'Property\tSignature_' $'s72\ts72' $'AppSearch\tProperty\tSignature_'
delete_own_rows Registry Registry
delete_own_rows RegLocator Signature_
while IFS=$'\t' read -r property signature; do
  [[ "$signature" == QX_MorvaneRemember_* ]] &&
    query "DELETE FROM \`AppSearch\` WHERE \`Property\`='$property' AND \`Signature_\`='$signature'"
done < <(table_rows AppSearch)
delete_own_rows CustomAction Action
while IFS=$'\t' read -r property _; do
  [[ "$property" == QX_MORVANE_DEFAULT_* ]] && query "DELETE FROM \`Property\` WHERE \`Property\`='$property'"
done < <(table_rows Property)
for seq in InstallExecuteSequence InstallUISequence; do has_table "$seq" && delete_own_rows "$seq" Action; done

if [ "${#remember[@]}" -gt 0 ]; then
  manufacturer="$(property_value Manufacturer)" product="$(property_value ProductName)"
  [ -n "$manufacturer" ] && [ -n "$product" ] || die "--remember needs the properties Manufacturer and ProductName, which name the registry key"
  regkey="Software\\$manufacturer\\$product"
  [[ "$regkey" != *[\[\]\{\}]* ]] || die "--remember: the registry key $regkey would hold a bracket"
  no_quote "the registry key $regkey" "$regkey"
  # A per-machine package keeps the values in HKLM, a per-user one in HKCU.
  root=1; [ "$(property_value ALLUSERS)" = 1 ] && root=2
  hidden=";$(property_value MsiHiddenProperties);"
  secure="$(property_value SecureCustomProperties)"
  first_component="$(head -n 1 "$work/QX_MorvaneSet.body" | cut -f2)"
  declare -A save_condition=()
  for name in "${remember[@]}"; do
    # The registry holds the value in plain text for anyone who can read it.
    [[ "$hidden" != *";$name;"* ]] || die "--remember $name: the package lists $name in MsiHiddenProperties; a remembered value is stored in the registry in plain text"
    # The component of the first set whose rules use [NAME] carries the value.
    component="$first_component"
    while IFS=$'\037' read -r set_key _ find replace _; do
      if [[ "$find$replace" == *"[$name]"* ]]; then
        component="$(awk -F'\t' -v k="$set_key" '$1 == k { print $2; exit }' "$work/QX_MorvaneSet.body")"
        break
      fi
    done < <(tr '\t' '\037' <"$work/QX_Morvane.body")
    [ -n "$component" ] || die "--remember $name: no set names a component to carry the value"
    signature="QX_MorvaneRemember_$name" saved="QX_MORVANE_SAVED_$name"
    query "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('$signature', $root, '$regkey', '$name', '[$name]', '$component')"
    query "INSERT INTO \`RegLocator\` (\`Signature_\`, \`Root\`, \`Key\`, \`Name\`, \`Type\`) VALUES ('$signature', $root, '$regkey', '$name', 2)"
    query "INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('$name', '$signature')"
    query "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('QX_MorvaneSave_$name', 51, '$saved', '[$name]')"
    query "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('QX_MorvaneRestore_$name', 51, '$name', '[$saved]')"
    [[ ";$secure;" == *";$name;"* ]] || secure="${secure:+$secure;}$name"
    default="$(property_value "$name")"
    save_condition[$name]="$name"
    if [ -n "$default" ]; then
      no_quote "--remember $name: its default in the Property table" "$default"
      query "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('QX_MORVANE_DEFAULT_$name', '$default')"
      save_condition[$name]="$name AND $name <> QX_MORVANE_DEFAULT_$name"
    fi
  done
  for seq in InstallExecuteSequence InstallUISequence; do
    has_table "$seq" || continue
    ensure_action "$seq" AppSearch 50
    at="$(sequence_of "$seq" AppSearch)"
    taken="$(table_rows "$seq" | awk -F'\t' -v a=$((at - 1)) -v b=$((at + 1)) '($3 == a || $3 == b) && $1 !~ /^QX_Morvane/ { print $1 }')"
    [ -z "$taken" ] || die "--remember: $seq has $taken right beside AppSearch ($at), where the kit puts its actions"
    for name in "${remember[@]}"; do
      query "INSERT INTO \`$seq\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('QX_MorvaneSave_$name', '${save_condition[$name]}', $((at - 1)))"
      query "INSERT INTO \`$seq\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('QX_MorvaneRestore_$name', 'QX_MORVANE_SAVED_$name', $((at + 1)))"
    done
  done
  ensure_action InstallExecuteSequence RemoveRegistryValues 2600
  ensure_action InstallExecuteSequence WriteRegistryValues 5000
  query "DELETE FROM \`Property\` WHERE \`Property\`='SecureCustomProperties'"
  query "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('SecureCustomProperties', '$secure')"
fi

# Every step passed: the copy takes the package's place, in one rename.
cp "$package" "$staged" && mv -f "$staged" "$target" || die "cannot put the new package in place of $target"

sets_count="$(wc -l <"$work/QX_MorvaneSet.body")"
rules_count="$(wc -l <"$work/QX_Morvane.body")"
echo "add-morvane: $target: $sets_count file sets, $rules_count rules, QX_MorvaneInstall at $sequence${remember[0]+, remembers ${remember[*]}}$([ "$removed" = 0 ] || echo ", RemoveFile rows for $removed created files")"
