#!/usr/bin/env bash
# The layer check passes on the repository and names an include that goes up a layer.
# usage: tests/layers.sh REPO_DIR
set -euo pipefail
repo=${1:?usage: layers.sh REPO_DIR}
bash "$repo/scripts/check-layers.sh" "$repo" >/dev/null || { echo "FAIL: the repository breaks its layers"; bash "$repo/scripts/check-layers.sh" "$repo"; exit 1; }

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/scripts" "$copy/docs"
cp -r "$repo/src" "$copy/src"
cp "$repo/docs/architecture.md" "$copy/docs/"
cp "$repo/scripts/check-layers.sh" "$copy/scripts/"
# The text core reaching up to the window.
echo '#include "window/TFrmPagelark.h"' >>"$copy/src/text/PageModel.h"
if out=$(bash "$copy/scripts/check-layers.sh" "$copy"); then
  echo "FAIL: an include of the window from the text core passed"
  exit 1
fi
expected="src/text/PageModel.h:$(wc -l <"$copy/src/text/PageModel.h"): text (layer 1) includes window (layer 5)"
[ "$out" = "$expected" ] || { echo "FAIL: said '$out', expected '$expected'"; exit 1; }
# A folder the table does not name.
mkdir "$copy/src/shelf"
out=$(bash "$copy/scripts/check-layers.sh" "$copy" || true)
grep -qx 'src/shelf/: no layer in the layout table of docs/architecture.md' <<<"$out" || { echo "FAIL: an unnamed folder passed: $out"; exit 1; }
echo "PASS"
