#!/usr/bin/env bash
# Lists the folder graph of src/ and tool/ from their #include lines and fails
# when it has a cycle. A folder is the first folder under src/ or tool/ (a
# file directly in src/ belongs to "src"); an include names a file under the
# including tree first, then under src/. Includes of the platform's stand-in
# headers and of system headers are not edges.
#   scripts/check-folder-graph.sh [--quiet]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quiet=0
[ "${1:-}" = "--quiet" ] && quiet=1

folder_of() { # path relative to the root -> folder name
  local tree="${1%%/*}" rest="${1#*/}"
  case "$rest" in
    */*) echo "$tree/${rest%%/*}" ;;
    *) echo "$tree" ;;
  esac
}

edges="$(mktemp)"
trap 'rm -f "$edges"' EXIT
cd "$root"
while IFS= read -r file; do
  from="$(folder_of "$file")"
  tree="${file%%/*}"
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
    while IFS= read -r included; do
      if [ -f "$tree/$included" ]; then
        to="$(folder_of "$tree/$included")"
      elif [ -f "src/$included" ]; then
        to="$(folder_of "src/$included")"
      else
        continue
      fi
      if [ "$from" != "$to" ]; then echo "$from $to"; fi
    done
done < <(find src tool -type f \( -name '*.h' -o -name '*.cpp' \) | sort) | sort -u > "$edges"

if [ "$quiet" = 0 ]; then
  echo "== folder graph (folder -> folders it includes)"
  awk '{ to[$1] = to[$1] " " $2 } END { for (f in to) print f " ->" to[f] }' "$edges" | sort
fi

# tsort reports a cycle on stderr and still prints an order.
if ! cycles="$(tsort "$edges" 2>&1 >/dev/null)" || [ -n "$cycles" ]; then
  echo "folder cycle in the includes:" >&2
  echo "$cycles" >&2
  awk '{ print "  " $1 " -> " $2 }' "$edges" >&2
  exit 1
fi
if [ "$quiet" = 0 ]; then echo "no folder cycle"; fi
exit 0
