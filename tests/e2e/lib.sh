# Shared by the end-to-end tests (tests/e2e/run.sh) and the demo
# (scripts/demo.sh): Wine prefixes, test actions added to a package, text
# files in their encodings, the backup record in the registry. Source it.

e2e_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Wine quietly, no Mono or Gecko, and the ANSI code page 1252 (Wine takes it
# from the locale).
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

readonly e2e_record_key='Software\Velmora\Ostrakit\Morvane Config'
readonly e2e_program_files='C:\Program Files (x86)'

# True when the DLL exports the entry points a package binds to.
dll_has_exports() {
  local exports name
  exports="$(i686-w64-mingw32-objdump -p "$1" 2>/dev/null | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')"
  for name in OnMorvaneInstall OnMorvaneConfig OnMorvaneRollback OnMorvaneCommit; do
    grep -qw "$name" <<<"$exports" || return 1
  done
}

# Makes the pristine prefix $1 once (wineboot, about 15 s) and keeps it.
pristine_prefix() { "$e2e_root/scripts/make-wineprefix.sh" "$1"; }

# A throw-away prefix $2 made from the pristine prefix $1 in a moment: its
# files are hard links to the pristine ones, which Wine only reads, except the
# registry files, which are real copies. (Wine writes new files for what an
# installation adds and saves the registry into fresh files; a full copy of
# the 1.3 GB prefix per case would make parallel cases wait on the disk.)
copy_prefix() {
  local f
  rm -rf "$2"
  cp -al "$1" "$2"
  for f in "$1"/*.reg; do cp --remove-destination "$f" "$2/"; done
}

# Host path of a Windows path in prefix $1: C:\a\b -> $1/drive_c/a/b.
host_path() {
  local p="${2#[Cc]:}"
  printf '%s/drive_c%s' "$1" "${p//\\//}"
}

# ProductCode of a package.
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }

# Adds two deferred test actions to a package, both sequenced after the
# immediate Morvane action and so run after QX_MorvaneConfig:
#   QX_E2E_Probe (4002, when QX_E2E_PROBE is set) runs C:\probe\probe.cmd,
#     which tests write to look at the machine in the middle of the install;
#   QX_E2E_Fail (4003, when QX_E2E_FAIL is set) fails, so the installation
#     rolls back.
# Both are plain executable actions (type 34, deferred, no impersonation).
add_test_actions() {
  local pkg="$1"
  msibuild "$pkg" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('QX_E2E_Probe', 3106, 'TARGETDIR', '\"[SystemFolder]cmd.exe\" /c C:\\probe\\probe.cmd')" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('QX_E2E_Fail', 3106, 'TARGETDIR', '\"[SystemFolder]cmd.exe\" /c exit 1')" \
    -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('QX_E2E_Probe', 'QX_E2E_PROBE', 4002)" \
    -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('QX_E2E_Fail', 'QX_E2E_FAIL', 4003)" >/dev/null
}

# Writes the probe script into prefix $1: it saves the product's backup
# record (reg query) and copies each folder given after it (Windows paths)
# into C:\probe\copy\<n>, all while the installation runs.
write_probe() {
  local prefix="$1"; shift
  local dir n=0 probe
  probe="$(host_path "$prefix" 'C:\probe')"
  rm -rf "$probe"; mkdir -p "$probe"
  {
    printf '@echo off\r\n'
    printf 'reg query "HKCU\\%s" /s > C:\\probe\\record.txt 2>&1\r\n' "$e2e_record_key"
    for dir in "$@"; do
      n=$((n + 1))
      printf 'xcopy /e /i /y /h /q "%s" C:\\probe\\copy\\%d > nul 2>&1\r\n' "${dir%\\}" "$n"
    done
    printf 'exit 0\r\n'
  } >"$probe/probe.cmd"
}

# Runs msiexec in prefix $1 with the given arguments, waits for the Wine
# server to write the registry out, and returns msiexec's exit code. Wine's
# own stderr goes to $E2E_STDERR when set.
msiexec_in() {
  local prefix="$1"; shift
  local rc=0
  WINEPREFIX="$prefix" wine msiexec "$@" 2>>"${E2E_STDERR:-/dev/null}" || rc=$?
  WINEPREFIX="$prefix" wineserver -w
  return "$rc"
}

# The values of the product's record as the probe saw them, one
# "file path<TAB>data" line each (reg query prints NAME, REG_SZ and the data
# with four spaces between them).
probe_record() {
  local file
  file="$(host_path "$1" 'C:\probe\record.txt')"
  [ -f "$file" ] || return 0
  tr -d '\r' <"$file" | sed -n 's/^    \(.*\)    REG_SZ    \(.*\)$/\1\t\2/p; s/^    \(.*\)    REG_SZ$/\1\t/p'
}

# True when the prefix's registry (user.reg) holds the key under
# HKEY_CURRENT_USER or a key below it (compared without letter case; Wine
# writes only keys that hold values or no subkeys).
registry_has_key() {
  local key="${2//\\/\\\\}"
  grep -qiF -e "[${key}]" -e "[${key}\\\\" "$1/user.reg"
}

# The record of product $2 in prefix $1 as "value name<TAB>data" lines, read
# from user.reg (strings with \\ and \" unescaped).
registry_record() {
  local key="${e2e_record_key//\\/\\\\}\\\\$2"
  awk -v key="[$key]" '
    index(tolower($0), tolower(key)) == 1 { inside = 1; next }
    inside && /^\[/ { exit }
    inside && /^"/ {
      line = $0
      sub(/^"/, "", line)
      split(line, parts, /"="/)
      name = parts[1]; data = parts[2]; sub(/"$/, "", data)
      gsub(/\\\\/, "\\", name); gsub(/\\\\/, "\\", data)
      gsub(/\\"/, "\"", name); gsub(/\\"/, "\"", data)
      print name "\t" data
    }' "$1/user.reg"
}

# Encodes UTF-8 text from stdin as a file of the given encoding on stdout:
# ansi (Windows-1252), utf8, utf8bom, utf16le, utf16lebom.
encode() {
  case "$1" in
    ansi) iconv -f UTF-8 -t CP1252 ;;
    utf8) cat ;;
    utf8bom) printf '\xef\xbb\xbf'; cat ;;
    utf16le) iconv -f UTF-8 -t UTF-16LE ;;
    utf16lebom) printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE ;;
    *) echo "encode: unknown encoding $1" >&2; return 1 ;;
  esac
}

# Names the encoding of a file the way Morvane tells encodings apart.
encoding_of() {
  local head
  head="$(head -c 3 "$1" | xxd -p)"
  case "$head" in
    efbbbf*) echo "UTF-8 with byte-order mark" ;;
    fffe*) echo "UTF-16 LE with byte-order mark" ;;
    feff*) echo "UTF-16 BE with byte-order mark" ;;
    *)
      if ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$1"; then echo "ANSI (ASCII only)"
      elif iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then echo "UTF-8 without byte-order mark"
      else echo "ANSI (Windows-1252)"; fi ;;
  esac
}

# Prints a text file of any of those encodings as UTF-8, line breaks shown
# as they are on screen.
show_text() {
  case "$(encoding_of "$1")" in
    "UTF-8 with byte-order mark") tail -c +4 "$1" ;;
    UTF-16\ LE*) tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 ;;
    UTF-16\ BE*) tail -c +3 "$1" | iconv -f UTF-16BE -t UTF-8 ;;
    ANSI\ \(Windows*) iconv -f CP1252 -t UTF-8 "$1" ;;
    *) cat "$1" ;;
  esac | tr -d '\r'
}
