#!/usr/bin/env bash
# chapters and search: headings with their pages and lines, hits on character boundaries only.
source "$(dirname "$0")/../support/cli_test.sh"
tmp=$work

# Code page 936: a heading on line 0, 45 short lines, an indented heading on line 46 (page 2), a
# paragraph that starts like a heading, and 啊 (B0 A1) once for real and once across 职、(D6 B0 A1 A2).
{ printf '%s\r\n' "第一章 开始"
  for i in $(seq 45); do printf 'line %d\r\n' "$i"; done
  printf '%s\r\n' "　　第二章　继续"
  printf '%s\r\n' "第三章写的是他如何离开家乡，走上一条漫长而艰难的道路，一路上遇到了许多意想不到的人和事情。"
  printf 'x%s%s\r\n' "职、" "啊"
} | iconv -f UTF-8 -t CP936 >"$tmp/book.txt"

out=$("$cli" chapters "$tmp/book.txt"); rc=$?
expected=$(printf '1\t0\t第一章 开始\n2\t46\t第二章　继续')
check "chapters lists page, source line and title" '[ $rc -eq 0 ] && [ "$out" = "$expected" ]'

out=$("$cli" search "$tmp/book.txt" "啊"); rc=$?
check "search finds the real character only" '[ $rc -eq 0 ] && [ "$out" = "$(printf "2\t48\t5")" ]'
out=$("$cli" search "$tmp/book.txt" "LINE 4"); rc=$?
check "search folds ASCII letters" '[ $rc -eq 0 ] && [ "$(echo "$out" | head -2)" = "$(printf "1\t4\t0\n2\t40\t0")" ] && [ "$(echo "$out" | wc -l)" -eq 7 ]'
out=$("$cli" search "$tmp/book.txt" "不在书里"); rc=$?
check "no hit prints nothing and succeeds" '[ $rc -eq 0 ] && [ -z "$out" ]'

# The reader's rules file in the program folder is used.
printf '# mine\n^line 4[0-9]$\n' >"$tmp/home/ChapterRules.txt"
out=$("$cli" chapters "$tmp/book.txt"); rc=$?
check "chapters follows the rules file" '[ $rc -eq 0 ] && [ "$(echo "$out" | wc -l)" -eq 6 ] && [ "$(echo "$out" | head -1)" = "$(printf "2\t40\tline 40")" ]'

# A letter found on every byte of a book: the hits are written as they are found and none kept,
# so the search's peak memory is that of a search finding nothing in the same book.
yes aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa | head -n 40000 >"$tmp/letters.txt"
# (Under AddressSanitizer, freed blocks would be held back in its quarantine and count as well.)
peak() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0:thread_local_quarantine_size_kb=0" \
    /usr/bin/time -f %M -o "$tmp/peak" "$cli" search "$tmp/letters.txt" "$1" >"$tmp/hits"
  cat "$tmp/peak"
}
none=$(peak "zz"); all=$(peak "a")
check "search writes 3,120,000 hits holding none (peak $all KB, $none KB finding nothing)" \
  '[ "$(wc -l <"$tmp/hits")" -eq 3120000 ] && [ $((all - none)) -lt 16384 ]'

for cmd in "chapters $tmp/none.txt" "search $tmp/none.txt x"; do
  # shellcheck disable=SC2086
  err=$("$cli" $cmd 2>&1 >/dev/null); rc=$?
  check "$cmd fails with a message" '[ $rc -eq 1 ] && [ -n "$err" ]'
done

[ "$fails" -eq 0 ]
