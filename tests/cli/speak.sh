#!/usr/bin/env bash
# speak: a chapter or pages read aloud by espeak-ng into a WAV or Ogg file; the sound lasts as long as
# the text is long and is not silence; an unknown voice or an unwritable file is one line and exit 1.
source "$(dirname "$0")/../support/cli_test.sh"
novel_text=$2
tmp=$work
export LC_ALL=C.UTF-8

# A short chapter and one three times as long, of the generated novel's own lines cut to 150
# characters (the whole book on page 1).
"$novel_text" 11 "$tmp/novel.txt" 3 || { echo "FAIL: the novel cannot be generated"; exit 1; }
tr -d '\r' <"$tmp/novel.txt" | grep -v '^第' | grep -v '^[[:space:]　]*$' | sed -E 's/^(.{150}).*/\1/' >"$tmp/body"
sed -n 1,2p "$tmp/body" >"$tmp/short"
sed -n 3,8p "$tmp/body" >"$tmp/long"
{ echo "第一章 短"; cat "$tmp/short"; echo "第二章 长"; cat "$tmp/long"; } | sed 's/$/\r/' | iconv -f UTF-8 -t CP936 >"$tmp/book.txt"
chars() { tr -d ' 　\n' <"$1" | wc -m; }
c1=$(chars "$tmp/short"); c2=$(chars "$tmp/long")

"$cli" speak "$tmp/book.txt" --chapter 1 --out "$tmp/one.wav" 2>"$tmp/err1"; rc1=$?
"$cli" speak "$tmp/book.txt" --chapter 2 --out "$tmp/two.wav" 2>"$tmp/err2"; rc2=$?
check "both chapters are written" '[ $rc1 -eq 0 ] && [ $rc2 -eq 0 ] && [ -s "$tmp/one.wav" ] && [ -s "$tmp/two.wav" ]'
d1=$(soxi -D "$tmp/one.wav"); d2=$(soxi -D "$tmp/two.wav")
echo "characters $c1 and $c2, seconds $d1 and $d2"
check "a WAV of 16-bit mono samples" '[ "$(soxi -c "$tmp/one.wav")" = 1 ] && [ "$(soxi -b "$tmp/one.wav")" = 16 ]'
check "the duration grows with the text, within 30 % of the ratio of characters" \
  'awk -v c1="$c1" -v c2="$c2" -v d1="$d1" -v d2="$d2" "BEGIN { r = (d2 / d1) / (c2 / c1); exit !(d1 > 1 && r > 0.7 && r < 1.3) }"'
rms=$(sox "$tmp/two.wav" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
echo "RMS amplitude $rms"
check "the sound is not silence" 'awk -v r="$rms" "BEGIN { exit !(r > 0.02) }"'
check "the run says how far it has got on standard error" 'grep -Eq "^pagelark-cli: speak: ([0-9]+)/\1 sentences$" "$tmp/err2"'

"$cli" speak "$tmp/book.txt" --pages 1 --out "$tmp/page.ogg" 2>/dev/null; rc=$?
check "pages into Ogg Vorbis as long as the whole book" \
  '[ $rc -eq 0 ] && [ "$(soxi -e "$tmp/page.ogg")" = Vorbis ] && awk -v a="$(soxi -D "$tmp/page.ogg")" -v b="$d1" -v c="$d2" "BEGIN { exit !(a > 0.9 * (b + c) && a < 1.1 * (b + c)) }"'

out=$("$cli" speak "$tmp/book.txt" --pages 1 --voice nosuchvoice --out "$tmp/x.wav" 2>&1); rc=$?
check "an unknown voice is one line and exit 1" '[ $rc -eq 1 ] && [ "$out" = "pagelark-cli: unknown voice: nosuchvoice" ] && [ ! -e "$tmp/x.wav" ]'
# A folder that is a file (root may write anywhere else).
out=$("$cli" speak "$tmp/book.txt" --chapter 1 --out "$tmp/book.txt/x.wav" 2>&1); rc=$?
check "an unwritable file is one line with the system's reason and exit 1" \
  '[ $rc -eq 1 ] && [ "$out" = "pagelark-cli: cannot write $tmp/book.txt/x.wav: Not a directory" ]'
out=$("$cli" speak "$tmp/book.txt" --chapter 9 --out "$tmp/x.wav" 2>&1); rc=$?
check "a chapter the book lacks is one line and exit 1" '[ $rc -eq 1 ] && [ "$out" = "pagelark-cli: no chapter 9" ]'

[ "$fails" -eq 0 ]
