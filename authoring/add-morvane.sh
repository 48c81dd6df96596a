#!/usr/bin/env bash
# Adds Morvane to an existing installation package (.msi, built by any tool):
# the QX_MorvaneSet and QX_Morvane tables filled with the author's rows, the
# Error texts 4112, 4116 to 4121, 4158 and 4159, Morvane.dll as a Binary row,
# the four CustomAction rows and the immediate action in the
# InstallExecuteSequence. The three deferred actions get the types of
# tables/CustomAction.idt, which carry the hide flag (8192) so the installer
# keeps their data, formatted secrets included, out of its log; running the
# script again on a package made with the earlier types gives it these.
#
#   add-morvane.sh PACKAGE.msi --dll Morvane.dll --sets SETS.rows --rules RULES.rows
#                  [--sequence N] [--codepage CP]
#
# The rows files hold the author's rows of QX_MorvaneSet and QX_Morvane, one
# row a line, fields separated by one tab, in the column order of
# tables/QX_MorvaneSet.idt and tables/QX_Morvane.idt; blank lines and lines
# starting with '#' are skipped, and so are the three header lines of an IDT
# file. A field written as @file:NAME takes the exact content of the file NAME
# (relative to the rows file), for texts with line breaks. README.md tells
# what every column means.
#
# The package is changed in place. Rows of other tables are kept; running the
# script again replaces what it added before. Needs msibuild and msiinfo.
set -euo pipefail

kit="$(cd "$(dirname "$0")" && pwd)"
tables="$kit/tables"

die() { echo "add-morvane: $*" >&2; exit 1; }
usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

package="" dll="" sets="" rules="" sequence=4001 codepage=""
while [ $# -gt 0 ]; do
  case "$1" in
    --dll) dll="${2:?}"; shift 2 ;;
    --sets) sets="${2:?}"; shift 2 ;;
    --rules) rules="${2:?}"; shift 2 ;;
    --sequence) sequence="${2:?}"; shift 2 ;;
    --codepage) codepage="${2:?}"; shift 2 ;;
    -h|--help) usage ;;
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
trap 'rm -rf "$work"' EXIT
package="$(cd "$(dirname "$package")" && pwd)/$(basename "$package")"

msi_tables() { msiinfo tables "$package"; }
has_table() { grep -qx "$1" <<<"$(msi_tables)"; }
query() { msibuild "$package" -q "$1" >/dev/null 2>&1 || die "the package refused the query: $1"; }

# Turns one rows file into the body of an IDT file with $2 fields a row.
# @file: fields become a placeholder here; their text goes in afterwards with
# UPDATE queries, since an IDT file cannot hold a line break. Writes the
# body to $3 and the (line, field, file) triples of the @file: fields to $4.
rows_to_idt() {
  local rows="$1" width="$2" body="$3" refs="$4" header
  header="$(head -n 1 "$5" | tr -d '\r')"
  awk -F'\t' -v OFS='\t' -v width="$width" -v header="$header" -v refs="$refs" -v src="$rows" '
    { sub(/\r$/, "") }
    NR == 1 && $0 == header { skip = 2; next }
    skip > 0 { skip--; next }
    /^#/ || /^[ \t]*$/ { next }
    {
      if (NF != width) {
        printf "add-morvane: %s line %d: %d fields, expected %d (fields are separated by one tab)\n", src, NR, NF, width > "/dev/stderr"
        bad = 1; next
      }
      row++
      for (i = 1; i <= NF; i++) {
        if ($i !~ /^@file:/) continue
        if (i != 3 && i != 4) {
          printf "add-morvane: %s line %d: @file: stands only for a FindPattern or ReplacePattern\n", src, NR > "/dev/stderr"
          bad = 1
        }
        print row "\t" i "\t" substr($i, 7) > refs; $i = "-"
      }
      print
    }
    END { exit bad }' "$rows" >"$body" || die "$rows has malformed rows"
  touch "$refs"
}

check_number() { # file field-number what
  awk -F'\t' -v f="$2" -v what="$3" -v src="$1" '
    $f !~ /^-?[0-9]+$/ && !($f == "" && what ~ /FileEncoding/) {
      printf "add-morvane: %s: %s of row %d is \"%s\", not a number\n", src, what, NR, $f > "/dev/stderr"; bad = 1 }
    END { exit bad }' "$4" || die "bad number in $1"
}

# Reads a file's exact bytes into the variable named $2 (keeping a final
# line break, which $(...) would drop).
read_exact() { local bytes_; bytes_="$(cat "$1"; printf x)"; printf -v "$2" '%s' "${bytes_%x}"; }

build_table() { # rows-file idt-definition width refs-out -> writes $work/NAME.idt
  local rows="$1" def="$2" width="$3" name
  name="$(basename "$def" .idt)"
  rows_to_idt "$rows" "$width" "$work/$name.body" "$work/$name.refs" "$def"
  { cat "$def"; cat "$work/$name.body"; } >"$work/$name.idt"
}

build_table "$sets" "$tables/QX_MorvaneSet.idt" 6
build_table "$rules" "$tables/QX_Morvane.idt" 6
[ ! -s "$work/QX_MorvaneSet.refs" ] || die "$sets: @file: stands only for texts of QX_Morvane"
check_number "$sets" 6 "Options" "$work/QX_MorvaneSet.body"
check_number "$rules" 2 "Order" "$work/QX_Morvane.body"
check_number "$rules" 5 "Options" "$work/QX_Morvane.body"
check_number "$rules" 6 "FileEncoding" "$work/QX_Morvane.body"
dupes="$(cut -f1,2 "$work/QX_Morvane.body" | sort | uniq -d)"
[ -z "$dupes" ] || die "$rules: two rules of one set share an Order (MorvaneSet and Order are the key): $dupes"
dupes="$(cut -f1 "$work/QX_MorvaneSet.body" | sort | uniq -d)"
[ -z "$dupes" ] || die "$sets: two file sets share the Key $dupes"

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
if [ -n "$codepage" ]; then
  printf '\n\n%s\t_ForceCodepage\n' "$codepage" >"$work/_ForceCodepage.idt"
  msibuild "$package" -i "$work/_ForceCodepage.idt"
elif [ "$current_cp" = 0 ] && LC_ALL=C grep -q '[^[:print:][:space:]]' "$work/QX_MorvaneSet.body" "$work/QX_Morvane.body" \
  $(cut -f3 "$work/QX_Morvane.refs" | while read -r n; do [[ "$n" = /* ]] && echo "$n" || echo "$rules_dir/$n"; done); then
  die "the rows hold non-ASCII text and the package has no code page: give --codepage (for example 1252)"
fi

# The two authoring tables: replaced as a whole, then the long texts.
(cd "$work" && msibuild "$package" -i QX_MorvaneSet.idt -i QX_Morvane.idt)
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
(cd "$work" && msibuild "$package" -i Binary.idt)

# CustomAction: rows added to the table the package already has, so its own
# actions (inline scripts with line breaks among them) are never rewritten.
if has_table CustomAction; then
  tail -n +4 "$tables/CustomAction.idt" | while IFS=$'\t' read -r action type source target; do
    query "DELETE FROM \`CustomAction\` WHERE \`Action\`='$action'"
    query "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('$action', $type, '$source', '$target')"
  done
else
  msibuild "$package" -i "$tables/CustomAction.idt"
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
  msibuild "$package" -i "$tables/Error.idt"
fi

sets_count="$(wc -l <"$work/QX_MorvaneSet.body")"
rules_count="$(wc -l <"$work/QX_Morvane.body")"
echo "add-morvane: $package: $sets_count file sets, $rules_count rules, QX_MorvaneInstall at $sequence"
