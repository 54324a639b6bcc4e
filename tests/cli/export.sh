#!/usr/bin/env bash
# The companion's export: the listed pages written as pictures with the dialog's names, checks and
# messages, drawn with the settings of Options.ini in the program folder.
# Arguments: pagelark-cli, the novel_text generator.
set -u
cli=$1
novel_text=$2
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PAGELARK_HOME=$work/home
mkdir -p "$PAGELARK_HOME/Data" "$PAGELARK_HOME/PagePic" "$work/out"
gbk() { printf '%b' "$1" | iconv -f UTF-8 -t CP936; }
# A book of 12 pages of 40 lines.
for i in $(seq 480); do gbk "第${i}行 文字\r\n"; done >"$work/my.book.txt"
size() { identify -format '%w %h' "$1" 2>/dev/null; }
# The pixel as red, green and blue, whether the file holds grey samples, a palette or RGB.
pixel() { convert "$1" -type TrueColor -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
magic() { od -An -tx1 -N4 "$1" | tr -d ' \n'; }

out=$("$cli" export "$work/my.book.txt" --pages "10,3" --format png --dir "$work/out" --prefix story); rc=$?
check "png export exits 0" '[ $rc -eq 0 ]'
check "pages written in ascending order, paths printed" \
  '[ "$out" = "$work/out/story_第03页.png"$'"'"'\n'"'"'"$work/out/story_第10页.png" ]'
check "the sheet size at the default font" '[ "$(size "$work/out/story_第03页.png")" = "720 1018" ]'
check "a white page by default" '[ "$(pixel "$work/out/story_第03页.png" 30 30)" = "srgb(255,255,255)" ]'
check "the frame is black, no shadow beyond it" '[ "$(pixel "$work/out/story_第03页.png" 719 1017)" = "srgb(0,0,0)" ]'

out=$("$cli" export "$work/my.book.txt" --pages 1-2 --format jpeg --dir "$work/out/"); rc=$?
check "default prefix is the name before the first dot" '[ -f "$work/out/my_第01页.jpg" ] && [ -f "$work/out/my_第02页.jpg" ]'
check "a folder with its separator is not doubled" '[ "$(head -n1 <<<"$out")" = "$work/out/my_第01页.jpg" ]'
check "jpeg files are JPEG" '[ "$(magic "$work/out/my_第01页.jpg")" = "ffd8ffe0" ]'
"$cli" export "$work/my.book.txt" --pages 12 --format gif --dir "$work/out" --prefix "" >/dev/null
check "an empty prefix gives names starting with _" '[ -f "$work/out/_第12页.gif" ]'
check "gif files are GIF with at most 256 colours" \
  '[ "$(magic "$work/out/_第12页.gif")" = "47494638" ] && [ "$(identify -format %k "$work/out/_第12页.gif")" -le 256 ]'
"$cli" export "$work/my.book.txt" --pages 12 --format bmp --dir "$work/out" --prefix b >/dev/null
check "bmp files are 24-bit BMP" '[ "$(magic "$work/out/b_第12页.bmp" | cut -c1-4)" = "424d" ] && [ "$(od -An -tu2 -j28 -N2 "$work/out/b_第12页.bmp" | tr -d " ")" = 24 ]'
before=$(md5sum <"$work/out/b_第12页.bmp")
"$cli" export "$work/my.book.txt" --pages 12 --format bmp --dir "$work/out" --prefix b >/dev/null
check "saving twice replaces with the same picture" '[ "$(md5sum <"$work/out/b_第12页.bmp")" = "$before" ] && [ "$(ls "$work/out" | grep -c "^b_")" -eq 1 ]'

# The script the reader keeps for a book (Data/Script.dat): its pages are drawn in it, as the book
# written in that script is drawn.
mkdir -p "$work/s" "$work/t"
for i in $(seq 40); do gbk "头发 ${i}\r\n"; done >"$work/s/hair.txt"
for i in $(seq 40); do gbk "頭髮 ${i}\r\n"; done >"$work/t/hair.txt"
printf '%s=traditional\r\n' "$(md5sum <"$work/s/hair.txt" | cut -c1-32 | tr a-f A-F)" >"$PAGELARK_HOME/Data/Script.dat"
"$cli" export "$work/s/hair.txt" --pages 1 --format bmp --dir "$work/out" --prefix kept >/dev/null
"$cli" export "$work/t/hair.txt" --pages 1 --format bmp --dir "$work/out" --prefix made >/dev/null
check "a book kept in Traditional is drawn as the Traditional book" 'cmp -s "$work/out/kept_第1页.bmp" "$work/out/made_第1页.bmp"'
rm "$PAGELARK_HOME/Data/Script.dat"
"$cli" export "$work/s/hair.txt" --pages 1 --format bmp --dir "$work/out" --prefix plain >/dev/null
check "without a kept script the book is drawn as decoded" '! cmp -s "$work/out/plain_第1页.bmp" "$work/out/made_第1页.bmp"'

# The settings of Options.ini apply: a page colour (red in the low byte) and a larger font.
printf '[PAGE]\r\nColor=255\r\nLineSpacing=0\r\n[TEXTFONT]\r\nSize=15\r\n' >"$PAGELARK_HOME/Options.ini"
"$cli" export "$work/my.book.txt" --pages 1 --format png --dir "$work/out" --prefix set >/dev/null
check "the page colour of the settings" '[ "$(pixel "$work/out/set_第01页.png" 30 30)" = "srgb(255,0,0)" ]'
check "the font size of the settings changes the sheet" '[ "$(size "$work/out/set_第01页.png")" != "720 1018" ]'
rm -f "$PAGELARK_HOME/Options.ini"

# Input checks: the dialog's messages, exit 1, one line, nothing written.
fails_with() { # expected-message args...
  local expected=$1 err rc
  shift
  err=$("$cli" export "$@" 2>&1 >/dev/null); rc=$?
  [ $rc -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && grep -qF -- "$expected" <<<"$err"
}
n_before=$(ls "$work/out" | wc -l)
check "no pages chosen" 'fails_with "请添加需要保存的页面" "$work/my.book.txt" --pages "" --format png --dir "$work/out"'
check "a missing folder" 'fails_with "保存路径不存在" "$work/my.book.txt" --pages 1 --format png --dir "$work/nowhere"'
check "a regular file as folder" 'fails_with "保存路径不存在" "$work/my.book.txt" --pages 1 --format png --dir "$work/my.book.txt"'
check "a prefix with ?" 'fails_with "文件名前缀中有不合法字符" "$work/my.book.txt" --pages 1 --format png --dir "$work/out" --prefix "why?"'
check "a page beyond the book" 'fails_with "no page 13" "$work/my.book.txt" --pages 13 --format png --dir "$work/out"'
check "a bad page list" 'fails_with "bad page list" "$work/my.book.txt" --pages 2-x --format png --dir "$work/out"'
check "an unknown format" 'fails_with "unknown format" "$work/my.book.txt" --pages 1 --format tiff --dir "$work/out"'
check "a book that cannot be read" 'fails_with "无法打开文件" "$work/missing.txt" --pages 1 --format png --dir "$work/out"'
check "nothing written by refused runs" '[ "$(ls "$work/out" | wc -l)" -eq "$n_before" ]'
# A write that fails (a folder stands where the picture goes): the message, exit 1, no stray file.
mkdir -p "$work/blocked/z_第01页.png"
err=$("$cli" export "$work/my.book.txt" --pages 1 --format png --dir "$work/blocked" --prefix z 2>&1 >/dev/null); rc=$?
check "a failed write exits 1 with one line" '[ $rc -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "z_第01页.png" <<<"$err"'
check "a failed write leaves nothing beside it" '[ "$(ls -A "$work/blocked")" = "z_第01页.png" ] && [ -z "$(ls -A "$work/blocked/z_第01页.png")" ]'

# The drawing is a program of its own beside the companion: without it, export says so and fails.
mkdir -p "$work/alone"
cp "$cli" "$work/alone/pagelark-cli"
err=$("$work/alone/pagelark-cli" export "$work/my.book.txt" --pages 1 --format png --dir "$work/out" 2>&1 >/dev/null); rc=$?
check "a missing export program: exit 1, one line naming it" \
  '[ $rc -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "cannot run .*pagelark-export: No such file" <<<"$err"'

# Without PAGELARK_HOME the companion reads the Options.ini of a Data folder beside it, and the
# export program, which lives in another folder, draws with those settings too.
mkdir -p "$work/copy/bin/Data" "$work/copy/libexec/pagelark" "$work/copy/out"
cp "$cli" "$work/copy/bin/"
cp "$(dirname "$cli")/../libexec/pagelark/pagelark-export" "$work/copy/libexec/pagelark/"
printf '[TEXTFONT]\r\nSize=14\r\n' >"$work/copy/bin/Options.ini"
(unset PAGELARK_HOME; HOME=$work/copy/home "$work/copy/bin/pagelark-cli" export "$work/my.book.txt" --pages 1 --format png --dir "$work/copy/out" >/dev/null)
check "the export program draws with the companion's settings" '[ "$(size "$work/copy/out/my_第01页.png")" = "880 1258" ]'

# The first chapters of a generated novel.
"$novel_text" 1 "$work/novel.txt" 3
iconv -f UTF-8 -t CP936 "$work/novel.txt" >"$work/chapters.txt"
out=$("$cli" export "$work/chapters.txt" --pages 1-3 --format png --dir "$work/out"); rc=$?
check "novel chapters export" '[ $rc -eq 0 ] && [ "$(wc -l <<<"$out")" -eq 3 ]'
[ $fails -eq 0 ]
