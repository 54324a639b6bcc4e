#!/usr/bin/env bash
# info, text and layout of the companion on small fixtures and generated novels.
# Arguments: pagelark-cli, the novel_text generator.
set -u
cli=$1
novel_text=$2
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# UTF-8 without a mark: "ab中", an empty line, "c".
printf 'ab\xe4\xb8\xad\r\n\r\nc' >"$tmp/small.txt"
digest=$(md5sum "$tmp/small.txt" | cut -c1-32 | tr a-f A-F)
out=$("$cli" info "$tmp/small.txt"); rc=$?
check "info exits 0" '[ $rc -eq 0 ]'
expected=$(printf 'encoding: 3\ndigest: %s\nlines: 3\npages: 1\nchars: 4' "$digest")
check "info prints the five lines" '[ "$out" = "$expected" ]'

"$cli" text "$tmp/small.txt" >"$tmp/text.out"; rc=$?
printf 'ab\xd6\xd0\r\n\r\nc\r\n' >"$tmp/text.expected"
check "text exits 0" '[ $rc -eq 0 ]'
check "text writes code page 936 lines with CR LF" 'cmp -s "$tmp/text.out" "$tmp/text.expected"'

# Code page 936: one letter and 100 Chinese characters (201 bytes), then 40 short lines.
{ printf 'a'; for i in $(seq 100); do printf '\xd6\xd0'; done; printf '\r\n'
  for i in $(seq 40); do printf 'line %d\r\n' "$i"; done; } >"$tmp/gbk.txt"
out=$("$cli" layout "$tmp/gbk.txt"); rc=$?
check "layout exits 0" '[ $rc -eq 0 ]'
check "layout lists 43 display lines" '[ "$(wc -l <<<"$out")" -eq 43 ]'
check "layout cuts before a lead byte" '[ "$(head -3 <<<"$out")" = "$(printf "1\t0\t0\t0\t79\n1\t1\t0\t79\t80\n1\t2\t0\t159\t42")" ]'
check "layout starts page 2 at the right line" '[ "$(sed -n 41p <<<"$out")" = "$(printf "2\t0\t38\t0\t7")" ]'
check "info of the code page 936 book" '"$cli" info "$tmp/gbk.txt" | grep -qx "encoding: 0" && "$cli" info "$tmp/gbk.txt" | grep -qx "pages: 2"'

# Generated novels of a few hundred pages; the first in every encoding the reader reads, made with iconv.
for seed in 1 2 3; do
  "$novel_text" "$seed" "$tmp/novel$seed.txt" || { echo "FAIL: novel $seed cannot be generated"; exit 1; }
done
utf8=$tmp/novel1.txt
check "the novel holds characters outside GB2312" '! iconv -f UTF-8 -t GB2312 "$utf8" >/dev/null 2>&1'
iconv -f UTF-8 -t CP936 "$utf8" >"$tmp/novel1-cp936.txt"; rc=$?
check "the whole novel is in code page 936" '[ $rc -eq 0 ]'
{ printf '\xef\xbb\xbf'; cat "$utf8"; } >"$tmp/novel1-mark.txt"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$utf8"; } >"$tmp/novel1-utf16le.txt"
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$utf8"; } >"$tmp/novel1-utf16be.txt"
# Every line ends with CR LF; characters are counted as UTF-16 code units, line breaks left out.
lines=$(grep -c '' "$utf8")
chars=$(($(tr -d '\r\n' <"$utf8" | iconv -f UTF-8 -t UTF-16LE | wc -c) / 2))
pages=$("$cli" layout "$utf8" | tail -1 | cut -f1)
check "the novel makes a few hundred pages" '[ "$pages" -eq 455 ]'
while read -r name code; do
  book=$tmp/$name
  out=$("$cli" info "$book"); rc=$?
  check "$name: info exits 0" '[ $rc -eq 0 ]'
  check "$name: digest equals md5sum" 'grep -qx "digest: $(md5sum "$book" | cut -c1-32 | tr a-f A-F)" <<<"$out"'
  check "$name: encoding $code" 'grep -qx "encoding: $code" <<<"$out"'
  check "$name: counts" 'grep -qx "lines: $lines" <<<"$out" && grep -qx "pages: $pages" <<<"$out" && grep -qx "chars: $chars" <<<"$out"'
  # Every character, those in GBK but not in GB2312 among them, as iconv writes it.
  check "$name: text equals iconv" 'cmp -s <("$cli" text "$book") "$tmp/novel1-cp936.txt"'
done <<'TABLE'
novel1.txt 3
novel1-mark.txt 3
novel1-cp936.txt 0
novel1-utf16le.txt 1
novel1-utf16be.txt 2
TABLE
for seed in 2 3; do
  novel=$tmp/novel$seed.txt
  check "novel $seed: digest equals md5sum" '"$cli" info "$novel" | grep -qx "digest: $(md5sum "$novel" | cut -c1-32 | tr a-f A-F)"'
  check "novel $seed: text equals iconv" 'cmp -s <("$cli" text "$novel") <(iconv -f UTF-8 -t CP936 "$novel")'
done

# Books that cannot be decoded.
printf '\xef\xbb' >"$tmp/mark.txt"
for bad in "$tmp/missing.txt" "$tmp" "$tmp/mark.txt" "$tmp/small.txt/inside"; do
  for cmd in info text layout; do
    err=$("$cli" $cmd "$bad" 2>&1 >/dev/null); rc=$?
    check "$cmd $(basename "$bad") exits 1" '[ $rc -eq 1 ]'
    check "$cmd $(basename "$bad") names the failure and the path" 'grep -qF "无法打开文件" <<<"$err" && grep -qF "$bad" <<<"$err"'
  done
done
err=$("$cli" info 2>&1 >/dev/null); rc=$?
check "info without a file exits 1" '[ $rc -eq 1 ]'
[ $fails -eq 0 ]
