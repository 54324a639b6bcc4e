#!/usr/bin/env bash
# locate: the page holding a stored position, on small fixtures and a generated novel.
# Arguments: pagelark-cli, the novel_text generator.
set -u
cli=$1
novel_text=$2
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Code page 936: one letter and 100 Chinese characters (three display lines), then 40 short lines:
# page 2 begins at source line 38; the book's last source line is 40.
{ printf 'a'; for i in $(seq 100); do printf '\xd6\xd0'; done; printf '\r\n'
  for i in $(seq 40); do printf 'line %d\r\n' "$i"; done; } >"$tmp/gbk.txt"
# One source line of 8000 letters over three pages of 40 display lines of 80 bytes.
{ for i in $(seq 8000); do printf 'a'; done; printf '\r\n'; } >"$tmp/long.txt"

while read -r book pos expected; do
  out=$("$cli" locate "$tmp/$book" "$pos"); rc=$?
  check "locate $book $pos gives $expected" '[ $rc -eq 0 ] && [ "$out" = "$expected" ]'
done <<'TABLE'
gbk.txt 0/0 0
gbk.txt 159/0 0
gbk.txt 0/37 0
gbk.txt 0/38 1
gbk.txt 3/40 1
gbk.txt 0/41 -1
gbk.txt 12 -1
gbk.txt 5/999999 -1
long.txt 3199/0 0
long.txt 3200/0 1
long.txt 6400/0 2
long.txt 7999/0 2
TABLE

# On a novel of a few hundred pages every page's start, as layout reports it, locates that page.
novel=$tmp/novel.txt
"$novel_text" 1 "$novel" || { echo "FAIL: the novel cannot be generated"; exit 1; }
"$cli" layout "$novel" | awk -F'\t' '$2 == 0 { print $1 - 1, $4 "/" $3 }' >"$tmp/starts"
pages=$(wc -l <"$tmp/starts")
check "the novel has its 455 page starts" '[ "$pages" -eq 455 ]'
bad=0
for page in 0 1 2 100 $((pages / 2)) $((pages - 1)); do
  start=$(awk -v p="$page" '$1 == p { print $2 }' "$tmp/starts")
  [ "$("$cli" locate "$novel" "$start")" = "$page" ] || bad=$((bad + 1))
done
check "page starts of the novel locate their pages" '[ $bad -eq 0 ]'

# Books that cannot be decoded, and missing arguments.
printf '\xef\xbb' >"$tmp/mark.txt"
for bad in "$tmp/missing.txt" "$tmp" "$tmp/mark.txt"; do
  err=$("$cli" locate "$bad" 0/0 2>&1 >/dev/null); rc=$?
  check "locate $(basename "$bad") exits 1" '[ $rc -eq 1 ]'
  check "locate $(basename "$bad") names the failure and the path" 'grep -qF "无法打开文件" <<<"$err" && grep -qF "$bad" <<<"$err"'
done
"$cli" locate "$tmp/gbk.txt" >/dev/null 2>&1; rc=$?
check "locate without a position exits 1" '[ $rc -eq 1 ]'
[ $fails -eq 0 ]
