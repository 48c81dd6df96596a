#!/usr/bin/env bash
# Runs the package author's tool, morvane.exe, under Wine:
#
#   scripts/morvane.sh lint PACKAGE.msi [--werror] [PROPERTY=VALUE ...]
#   scripts/morvane.sh preview PACKAGE.msi [--target DIR] [--out DIR] [--uninstall] [PROPERTY=VALUE ...]
#
# The Wine prefix is made once and kept (MORVANE_TOOL_PREFIX, by default
# ~/.cache/morvane/wineprefix). Absolute paths of this machine are handed to
# the tool as Wine sees them. MORVANE_EXE picks another build of
# morvane.exe. The exit status is the tool's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${MORVANE_EXE:-$root/build/windows/tool/morvane.exe}"
prefix="${MORVANE_TOOL_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/morvane/wineprefix}"
if [ ! -f "$exe" ]; then
  echo "morvane.sh: no $exe: run scripts/build.sh first" >&2
  exit 2
fi
"$root/scripts/make-wineprefix.sh" "$prefix"

export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
# The ANSI code page follows the locale: Windows-1252, as on most machines.
export LC_ALL="${MORVANE_LOCALE:-C.UTF-8}"

# Absolute paths of this machine become the paths Wine shows them under
# (Z:\...); relative ones work as they are, from the current folder.
args=()
for a in "$@"; do
  case "$a" in
    /*) args+=("$(winepath -w "$a" 2>/dev/null)") ;;
    *) args+=("$a") ;;
  esac
done
exec wine "$exe" "${args[@]}"
