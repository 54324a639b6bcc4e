#!/usr/bin/env bash
# The companion's --encoding option on books made with iconv.
source "$(dirname "$0")/../support/cli_test.sh"
tmp=$work

# A Big5 book: recognised as Big5, read as Big5 by choice too; the same text in GBK stays code page 936.
for i in $(seq 60); do printf '第%d回 話說天下大勢，分久必合，合久必分。\r\n' "$i"; done >"$tmp/book.utf8"
iconv -f UTF-8 -t BIG5 "$tmp/book.utf8" >"$tmp/big5.txt"
iconv -f BIG5 -t CP936 "$tmp/big5.txt" >"$tmp/big5.expected"
"$cli" text "$tmp/big5.txt" --encoding big5 >"$tmp/big5.out"; rc=$?
check "text --encoding big5 exits 0" '[ $rc -eq 0 ]'
check "text --encoding big5 equals iconv" 'cmp -s "$tmp/big5.out" "$tmp/big5.expected"'
check "text without the option recognises Big5" 'cmp -s <("$cli" text "$tmp/big5.txt") "$tmp/big5.expected"'
check "info without the option gives code 5" '"$cli" info "$tmp/big5.txt" | grep -qx "encoding: 5"'
check "info of the recognised book has the pages of the choice" '[ "$("$cli" info "$tmp/big5.txt")" = "$("$cli" info "$tmp/big5.txt" --encoding big5)" ]'
iconv -f UTF-8 -t GBK "$tmp/book.utf8" >"$tmp/gbk.txt"
check "the same Traditional text in GBK gives code 0" '"$cli" info "$tmp/gbk.txt" | grep -qx "encoding: 0"'
check "the same Traditional text in GBK reads as it lies" 'cmp -s <("$cli" text "$tmp/gbk.txt") "$tmp/gbk.txt"'
check "info --encoding big5 gives code 5" '"$cli" info --encoding BIG5 "$tmp/big5.txt" | grep -qx "encoding: 5"'
check "info keeps the digest of the file" '"$cli" info "$tmp/big5.txt" --encoding big5 | grep -qx "digest: $(md5sum "$tmp/big5.txt" | cut -c1-32 | tr a-f A-F)"'
check "layout --encoding big5 has one display line per source line" '[ "$("$cli" layout "$tmp/big5.txt" --encoding big5 | wc -l)" -eq 60 ]'
check "locate --encoding big5" '[ "$("$cli" locate "$tmp/big5.txt" 0/45 --encoding big5)" = 1 ]'

# The choice the reader keeps for the book (Data/Encoding.dat) is the companion's too; --encoding wins.
digest=$(md5sum "$tmp/big5.txt" | cut -c1-32 | tr a-f A-F)
printf 'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF=utf-8\r\n%s=big5\r\n' "$digest" >"$PAGELARK_HOME/Data/Encoding.dat"
check "info honours the kept choice" '"$cli" info "$tmp/big5.txt" | grep -qx "encoding: 5"'
check "info with the kept choice has the pages of the choice" '[ "$("$cli" info "$tmp/big5.txt" | grep pages)" = "$("$cli" info "$tmp/big5.txt" --encoding big5 | grep pages)" ]'
check "text honours the kept choice" 'cmp -s <("$cli" text "$tmp/big5.txt") "$tmp/big5.expected"'
check "layout honours the kept choice" '[ "$("$cli" layout "$tmp/big5.txt" | wc -l)" -eq 60 ]'
check "--encoding gbk wins over the kept choice" 'cmp -s <("$cli" text "$tmp/big5.txt" --encoding gbk) "$tmp/big5.txt"'
check "search reads in the kept choice" '[ "$("$cli" search "$tmp/big5.txt" 話說 | wc -l)" -eq 60 ]'
printf '%s=gbk\r\n' "$digest" >"$PAGELARK_HOME/Data/Encoding.dat"
check "a kept GBK wins over the recognition" '"$cli" info "$tmp/big5.txt" | grep -qx "encoding: 0"'
check "text in the kept GBK gives the bytes" 'cmp -s <("$cli" text "$tmp/big5.txt") "$tmp/big5.txt"'
rm "$PAGELARK_HOME/Data/Encoding.dat"

# GB18030 with a character beyond code page 936, UTF-16 without a mark.
printf '甲\xf0\xa0\x80\x80乙\r\n' | iconv -f UTF-8 -t GB18030 >"$tmp/gb18030.txt"
# Book text is GB18030: the four-byte character keeps its bytes.
check "text --encoding gb18030" 'cmp -s <("$cli" text "$tmp/gb18030.txt" --encoding gb18030) "$tmp/gb18030.txt"'
check "info --encoding gb18030 gives code 4" '"$cli" info "$tmp/gb18030.txt" --encoding gb18030 | grep -qx "encoding: 4"'
printf 'a\x00b\x00' >"$tmp/le.txt"
check "text --encoding utf-16le without a mark" '[ "$("$cli" text "$tmp/le.txt" --encoding utf-16le)" = "$(printf "ab\r")" ]'
check "info --encoding utf-16be gives code 2" '"$cli" info "$tmp/le.txt" --encoding utf-16be | grep -qx "encoding: 2"'
check "text --encoding auto is the recognition" 'cmp -s <("$cli" text "$tmp/big5.txt" --encoding auto) "$tmp/big5.expected"'

# Names that are not encodings.
for args in "--encoding klingon" "--encoding" "--encoding utf8"; do
  err=$("$cli" text "$tmp/big5.txt" $args 2>&1 >/dev/null); rc=$?
  check "text $args exits 1" '[ $rc -eq 1 ]'
  check "text $args lists the names" 'grep -qF "auto gbk gb18030 big5 utf-8 utf-16le utf-16be" <<<"$err"'
done
err=$("$cli" info "$tmp/missing.txt" --encoding big5 2>&1 >/dev/null); rc=$?
check "a missing book with a choice exits 1 naming it" '[ $rc -eq 1 ] && grep -qF "无法打开文件" <<<"$err"'
[ $fails -eq 0 ]
