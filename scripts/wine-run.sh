#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in the prefix named by
# MORVANE_WINEPREFIX (made once with wineboot when it does not exist yet).
set -euo pipefail
prefix="${MORVANE_WINEPREFIX:-${TMPDIR:-/tmp}/morvane-wineprefix-$(id -u)}"
# The ANSI code page follows the locale; the tests expect Windows-1252.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  "$(dirname "$0")/make-wineprefix.sh" "$prefix"
fi
exec wine "$@"
