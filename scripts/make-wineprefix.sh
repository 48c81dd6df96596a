#!/usr/bin/env bash
# Makes a fresh Wine prefix at $1 (replacing what is there), without the Mono
# and Gecko installers, which would need a display and a network.
set -euo pipefail
prefix="$1"
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/system.reg" ] && [ "${2:-}" != "--fresh" ]; then exit 0; fi
rm -rf "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w
