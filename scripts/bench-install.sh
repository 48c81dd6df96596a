#!/usr/bin/env bash
# A real installation under Wine against its yardsticks: a product of FILES
# text files (default 2000, SIZE_MB MB in all, default 200) in 20 folders,
# every file changed by Morvane, installed by msiexec into a fresh copy of
# one pristine prefix, without Morvane and with it (one literal rule; one
# regular expression). Morvane's share is an installation with it less one
# without. The yardsticks, over the same installed files: a plain copy of
# them by Wine (xcopy, one CopyFileW per file) and `sed -i` on the host with
# the same change. Rounds (default 3) run each step once, interleaved, and
# the medians are printed with the load before each round.
#
#   scripts/bench-install.sh [--files N] [--size-mb M] [--rounds R] [--keep]
#
# Uses build/windows/Morvane.dll (scripts/build.sh makes it), wixl, msibuild,
# python3 and wine; works in build/bench-install, which it removes at the end unless
# --keep. Never part of ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
files=2000 size_mb=200 rounds=3 keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="${2:?}"; shift 2 ;;
    --size-mb) size_mb="${2:?}"; shift 2 ;;
    --rounds) rounds="${2:?}"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench-install: unknown option $1" >&2; exit 2 ;;
  esac
done
dll="$root/build/windows/Morvane.dll"
[ -f "$dll" ] || { echo "bench-install: no $dll: run scripts/build.sh first" >&2; exit 1; }
work="$root/build/bench-install"
rm -rf "$work"
mkdir -p "$work/src"
cleanup() { [ "$keep" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echo "== generating $files files, $size_mb MB, in 20 folders"
python3 - "$work/src" "$files" "$size_mb" <<'EOF'
import os, random, sys
out, files, size_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
per_file = size_mb * 1000000 // files
for i in range(files):
    d = os.path.join(out, "d%02d" % (i % 20))
    os.makedirs(d, exist_ok=True)
    want = random.randint(per_file // 2, per_file * 3 // 2)
    lines, n, size = [], 0, 0
    while size < want:
        if n % 20 == 0:
            line = 'server = @@HOST@@ ; version="1.%d"\r\n' % (n % 13)
        else:
            line = "entry_%06d = value of line %d, caf\xe9 au lait\r\n" % (n, n)
        lines.append(line)
        size += len(line.encode("cp1252"))
        n += 1
    with open(os.path.join(d, "f%05d.ini" % i), "wb") as f:
        f.write("".join(lines).encode("cp1252"))
EOF

echo "== building the packages"
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
  echo '  <Product Id="*" Name="Morvane Bench" Language="1033" Version="1.0.0" Manufacturer="Velmora" UpgradeCode="5b2f7c41-8e3a-4d6b-9f20-3c7e1a4b6d52">'
  echo '    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine" />'
  echo '    <Media Id="1" Cabinet="bench.cab" EmbedCab="yes" />'
  echo '    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder"><Directory Id="INSTALLDIR" Name="Morvane Bench">'
  for d in "$work"/src/d*; do
    name="$(basename "$d")"
    echo "      <Directory Id=\"dir_$name\" Name=\"$name\"><Component Id=\"c_$name\" Guid=\"*\">"
    first=1
    for f in "$d"/*.ini; do
      b="$(basename "$f")"
      if [ "$first" = 1 ]; then key=' KeyPath="yes"'; first=0; else key=''; fi
      echo "        <File Id=\"${name}_${b//./_}\" Source=\"src/$name/$b\"$key />"
    done
    echo "      </Component></Directory>"
  done
  echo '    </Directory></Directory></Directory>'
  echo '    <Feature Id="Main" Level="1">'
  for d in "$work"/src/d*; do echo "      <ComponentRef Id=\"c_$(basename "$d")\" />"; done
  echo '    </Feature>'
  echo '  </Product>'
  echo '</Wix>'
} >"$work/bench.wxs"
(cd "$work" && wixl -a x86 -o base.msi bench.wxs)
t="$(printf '\t')"
printf 'Bench%sc_d00%s*.ini%s%sINSTALLDIR%s5\n' "$t" "$t" "$t" "$t" "$t" >"$work/sets.rows"
printf 'Bench%s1%s@@HOST@@%ssrv01.example.com%s0%s\n' "$t" "$t" "$t" "$t" "$t" >"$work/literal.rows"
# The patterns are formatted by the installer: \d, not a bracket.
printf 'Bench%s1%sversion="(\\d+)\\.(\\d+)"%sversion="2.$2"%s1%s\n' "$t" "$t" "$t" "$t" "$t" \
  >"$work/regex.rows"
for kind in literal regex; do
  cp "$work/base.msi" "$work/$kind.msi"
  "$root/authoring/add-morvane.sh" "$work/$kind.msi" --dll "$dll" --sets "$work/sets.rows" \
    --rules "$work/$kind.rows" >/dev/null
done

echo "== making the pristine prefix"
pristine="$work/pristine"
"$root/scripts/make-wineprefix.sh" "$pristine" >/dev/null
fresh_prefix() {
  rm -rf "$1"
  cp -al "$pristine" "$1"
  for f in "$pristine"/*.reg; do cp --remove-destination "$f" "$1/"; done
}
installed() { printf '%s/drive_c/Program Files (x86)/Morvane Bench' "$1"; }

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
seconds() { # command...: its wall time
  local start end
  start="$(date +%s.%N)"
  "$@" >/dev/null 2>&1 || return 1
  end="$(date +%s.%N)"
  calc "$end - $start"
}
install_in() { # prefix package
  WINEPREFIX="$1" wine msiexec /i "$2" /qn && WINEPREFIX="$1" wineserver -w
}
start_in() { # prefix: a Wine process that does nothing, the part of each step that is Wine's start
  WINEPREFIX="$1" wine cmd /c exit && WINEPREFIX="$1" wineserver -w
}
copy_in() { # prefix: xcopy of the installed files under Wine
  WINEPREFIX="$1" wine xcopy /E /I /Q /Y 'C:\Program Files (x86)\Morvane Bench' 'C:\copy' &&
    WINEPREFIX="$1" wineserver -w
}
sed_in() { # prefix expression
  find "$(installed "$1")" -name '*.ini' -print0 | xargs -0 sed -i "$2"
}

declare -A times
add_time() { times[$1]="${times[$1]:-} $2"; }
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

status=0
for round in $(seq 1 "$rounds"); do
  echo "== round $round, load $(cut -d' ' -f1-3 /proc/loadavg)"
  p="$work/prefix"
  fresh_prefix "$p"
  add_time base "$(seconds install_in "$p" "$work/base.msi")"
  add_time start "$(seconds start_in "$p")"
  add_time copy "$(seconds copy_in "$p")"
  add_time sed_literal "$(seconds sed_in "$p" 's/@@HOST@@/srv01.example.com/g')"
  add_time sed_regex "$(seconds sed_in "$p" 's/version="\([0-9]\+\)\.\([0-9]\+\)"/version="2.\2"/g')"
  for kind in literal regex; do
    fresh_prefix "$p"
    if ! t_kind="$(seconds install_in "$p" "$work/$kind.msi")"; then
      echo "  $kind: the installation failed"
      status=1
      continue
    fi
    add_time "$kind" "$t_kind"
    pattern='@@HOST@@'
    if [ "$kind" = regex ]; then pattern='version="1\.'; fi
    left="$( (grep -rl "$pattern" "$(installed "$p")" 2>/dev/null || true) | wc -l)"
    if [ "$left" != 0 ]; then
      echo "  $kind: $left files unchanged"
      status=1
    fi
  done
  rm -rf "$p"
done

base="$(median "${times[base]}")"
start="$(median "${times[start]}")"
# The copy without its process's start, which the installations share.
copy="$(calc "$(median "${times[copy]}") - $start")"
echo
echo "medians of $rounds rounds (seconds); Morvane = installation with it - without it"
printf '%-34s %8.2f\n' "installation without Morvane" "$base"
printf '%-34s %8.2f  (less %.2f s of Wine starting a process)\n' "plain copy under Wine (xcopy)" \
  "$copy" "$start"
for kind in literal regex; do
  [ -n "${times[$kind]:-}" ] || continue
  with="$(median "${times[$kind]}")"
  sed_t="$(median "${times[sed_$kind]}")"
  own="$(calc "$with - $base")"
  printf '%-34s %8.2f  Morvane %6.2f = %5.2fx the copy, %5.2fx sed -i (%.2f s)\n' \
    "installation, $kind rule" "$with" "$own" "$(calc "$own / $copy")" \
    "$(calc "$own / $sed_t")" "$sed_t"
done
exit "$status"
