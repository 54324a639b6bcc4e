#!/usr/bin/env bash
# A book whose name is GBK bytes, not UTF-8 (unpacked from a Chinese Windows archive), given on
# the command line: the companion reads it like any other.
source "$(dirname "$0")/../support/cli_test.sh"
# "中文/第一章.txt" in code page 936 bytes.
folder=$work/$(printf '\xd6\xd0\xce\xc4')
mkdir "$folder"
book=$folder/$(printf '\xb5\xda\xd2\xbb\xd5\xc2.txt')
for i in $(seq 100); do printf 'line %s\r\n' "$i"; done >"$book"

out=$("$cli" info "$book"); rc=$?
check "info exits 0" '[ $rc -eq 0 ]'
check "the digest is the file's" \
  '[ "$(sed -n "s/^digest: //p" <<<"$out")" = "$(md5sum <"$book" | cut -c1-32 | tr a-f A-F)" ]'
check "every line is read" 'grep -qx "lines: 100" <<<"$out"'
"$cli" text "$book" >"$work/text"; rc=$?
check "text gives the lines as they are" '[ $rc -eq 0 ] && cmp -s "$work/text" "$book"'
[ $fails -eq 0 ]
