#!/usr/bin/env bash
# Each folder of src/ has a layer, given in the layout table of docs/architecture.md; a file may include its own
# folder and folders of its layer or below, never one above. Prints each include that breaks the
# rule and fails; a folder the table does not name fails too.
# usage: scripts/check-layers.sh [REPO_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# "| `src/text/` | 1 | ..." rows of the layout table: folder and layer.
declare -A layer
while read -r name level; do
  layer[$name]=$level
done < <(awk -F'|' '{ f = $2; l = $3; gsub(/[ `]/, "", f); gsub(/ /, "", l)
                      if (f ~ /^src\/[a-z]+\/$/ && l ~ /^[0-9]+$/) { split(f, p, "/"); print p[2], l } }' docs/architecture.md)

status=0
table=$(for name in "${!layer[@]}"; do echo "$name ${layer[$name]}"; done)
for dir in src/*/; do
  name=$(basename "$dir")
  if [ -z "${layer[$name]:-}" ]; then
    echo "src/$name/: no layer in the layout table of docs/architecture.md"
    status=1
  fi
done
# One pass over every include of src/: "file:line:#include "folder/...".
violations=$(grep -n -E '^#include "[a-z]+/' src/*/*.h src/*/*.cpp 2>/dev/null |
  awk -v table="$table" '
    BEGIN { n = split(table, rows, "\n"); for (i = 1; i <= n; ++i) { split(rows[i], f, " "); layer[f[1]] = f[2] } }
    {
      split($0, parts, ":"); file = parts[1]; line = parts[2]
      split(file, path, "/"); from = path[2]
      match($0, /#include "[a-z]+\//); to = substr($0, RSTART + 10, RLENGTH - 11)
      if ((from in layer) && (to in layer) && layer[to] + 0 > layer[from] + 0)
        printf "%s:%s: %s (layer %s) includes %s (layer %s)\n", file, line, from, layer[from], to, layer[to]
    }')
if [ -n "$violations" ]; then
  echo "$violations"
  status=1
fi
[ "$status" -eq 0 ] && echo "layers: every include goes to its own layer or below"
exit "$status"
