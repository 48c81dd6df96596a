#!/usr/bin/env bash
# Lists the folder graph of src/ and tool/ from their #include lines and fails
# when it has a cycle, or an edge that points up the README's layout table:
# each folder of src/ and of tool/ has its rank there, in the order its row
# comes, and includes only folders of its tree that come after it (tool/'s
# folders may include any of src/, never the other way round). A folder of
# either tree that has no row fails too. A folder is the first folder under src/ or tool/ (a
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

# The ranks: the folders of the layout table's rows, top first.
ranks="$(mktemp)"
trap 'rm -f "$edges" "$ranks"' EXIT
sed -n 's/^| `\(\(src\|tool\)\/[^`/]*\)` |.*/\1/p' README.md | awk '{ print $1, NR }' > "$ranks"
if ! awk -v ranks="$ranks" '
  BEGIN { while ((getline line < ranks) > 0) { split(line, f, " "); rank[f[1]] = f[2] } }
  function tree(folder) { return substr(folder, 1, index(folder, "/") - 1) }
  function ranked(folder) {
    if (folder in rank) return 1
    if (!(folder in told)) print "folder " folder " has no row in the README'"'"'s layout table" > "/dev/stderr"
    told[folder] = 1
    return 0
  }
  {
    if (!ranked($1) + !ranked($2)) { bad = 1; next }
    if (tree($1) == "src" && tree($2) == "tool") {
      print "edge up the layers: " $1 " -> " $2 " (src/ never includes tool/)" > "/dev/stderr"; bad = 1
    } else if (tree($1) == tree($2) && rank[$2] < rank[$1]) {
      print "edge up the README'"'"'s layout table: " $1 " -> " $2 > "/dev/stderr"; bad = 1
    }
  }
  END { exit bad }' "$edges"; then
  exit 1
fi
if [ "$quiet" = 0 ]; then echo "every edge points down the README's layout table"; fi
exit 0
