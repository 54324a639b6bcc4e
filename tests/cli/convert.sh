#!/usr/bin/env bash
# The companion's script conversion: code page 936 in, converted code page 936 out, CR LF line ends.
# Arguments: pagelark-cli, the novel_text generator.
set -u
cli=$1
novel_text=$2
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
gbk() { printf '%b' "$1" | iconv -f UTF-8 -t CP936; }
# Converts UTF-8 text given with printf escapes and shows the result as hex.
run() { gbk "$2" | "$cli" convert "$1" | od -An -tx1 | tr -d ' \n'; }
hex() { printf '%b' "$1" | iconv -f UTF-8 -t CP936 | od -An -tx1 | tr -d ' \n'; }

check "traditional, phrase-aware" '[ "$(run traditional "头发\n皇后\n发展\n后来\n")" = "$(hex "頭髮\r\n皇后\r\n發展\r\n後來\r\n")" ]'
check "simplified" '[ "$(run simplified "頭髮\r\n後來\r\n乾淨\r\n")" = "$(hex "头发\r\n后来\r\n干净\r\n")" ]'
check "empty lines stay, last line gets CR LF" '[ "$(run traditional "\n\r\n一只")" = "$(hex "\r\n\r\n一隻\r\n")" ]'
# 鲃 becomes U+4C3E, which code page 936 lacks: its GB18030 code.
check "outside the code page takes its GB18030 code" '[ "$(run traditional "鲃鱼\n")" = "$(printf "\xe4\xb0\xbe魚\r\n" | iconv -f UTF-8 -t GB18030 | od -An -tx1 | tr -d " \n")" ]'
check "empty input, empty output" '[ -z "$(printf "" | "$cli" convert traditional | od -An -tx1)" ]'
err=$("$cli" convert sideways </dev/null 2>&1 >/dev/null); rc=$?
check "unknown direction exits 1" '[ $rc -eq 1 ]'
check "unknown direction explains" 'grep -q "convert simplified|traditional" <<<"$err"'

# The first chapters of a generated novel.
book=$(mktemp)
"$novel_text" 1 "$book" 4
iconv -f UTF-8 -t CP936 "$book" >"$book.gbk"
lines_in=$(grep -c '' "$book.gbk")
out=$("$cli" convert traditional <"$book.gbk" | iconv -f GB18030 -t UTF-8 | tr -d '\r' | wc -l)
check "novel chapters keep their line count" '[ "$out" -eq "$lines_in" ]'
check "novel chapters are converted" '"$cli" convert traditional <"$book.gbk" | iconv -f CP936 -t UTF-8 | grep -q "寶玉"'
rm -f "$book" "$book.gbk"
[ $fails -eq 0 ]
