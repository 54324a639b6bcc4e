#!/usr/bin/env bash
# Counts the cut display lines that start with a closing mark or end with an opening one, in the
# layout of each book with and without --avoid-punct.
#   bash bench/punctuation_check.sh [CLI] BOOK...
set -euo pipefail
cli=${1:-build-release/bin/pagelark-cli}
shift || true
if [ $# -eq 0 ]; then
    echo "usage: bash bench/punctuation_check.sh CLI BOOK..." >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for book in "$@"; do
    "$cli" text "$book" > "$tmp/text"
    for option in "" --avoid-punct; do
        # shellcheck disable=SC2086
        "$cli" layout "$book" $option > "$tmp/layout"
        python3 - "$tmp/text" "$tmp/layout" "$(basename "$book")" "${option:-plain}" <<'PY'
import sys
closing = set("，。、；：？！）》」』】〕〗〙〉”’…—～·．｝］,.;:?!)]}%")
opening = set("（《「『【〔〖〘〈“‘｛［([{")
lines = open(sys.argv[1], 'rb').read().split(b'\r\n')
cut = bad = 0
rows = open(sys.argv[2], 'rb').read().split(b'\n')
for row in rows:
    if not row:
        continue
    _, _, k, off, n = map(int, row.split(b'\t'))
    src = lines[k]
    piece = src[off:off + n].decode('gb18030', 'replace')
    if off > 0:
        cut += 1
        if piece[:1] in closing:
            bad += 1
    if off + n < len(src) and piece[-1:] in opening:
        bad += 1
print(f"{sys.argv[3]:<28} {sys.argv[4]:<13} display lines {len(rows) - 1:>9}  cut {cut:>8}  "
      f"at a mark {bad:>7} ({100.0 * bad / max(cut, 1):.1f} %)")
PY
    done
done
