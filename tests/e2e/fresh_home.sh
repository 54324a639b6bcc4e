#!/usr/bin/env bash
# The reader started on an empty PAGELARK_HOME, as a portable or test copy is: the folder is laid out
# at start, a bookmark made there is kept, and what is given but not opened is said on standard error.
# Arguments: the pagelark executable, the novel_text generator.
set -u
reader=$1
novel_text=$2
for tool in Xvfb xdotool openbox xprop md5sum iconv; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

work=$(mktemp -d)
home=$work/home
mkdir -p "$home"
"$novel_text" 1 "$work/novel.txt" && iconv -f UTF-8 -t CP936 "$work/novel.txt" >"$work/book.txt" || exit 1
printf '\x89PNG\r\n' >"$work/cover.png"

fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${E2E_KEEP:-}" ] && cp -r "$work" "$E2E_KEEP"; rm -rf "$work"
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <&5 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

(cd "$work" && PAGELARK_HOME=$home LC_ALL=C.UTF-8 exec "$reader" book.txt cover.png) >"$work/reader.log" 2>&1 &
reader_pid=$!
pids+=($reader_pid)
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pagelark V' | head -n 1)
check "the window appears" '[ -n "$win" ]'
[ -n "$win" ] || { cat "$work/reader.log"; exit 1; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
check "the picture given is named on standard error" \
  'grep -qF "未打开：$work/cover.png（不是TXT文本文件）" "$work/reader.log"'
check "Data/ is made, for the user alone" '[ "$(stat -c %a "$home/Data")" = 700 ]'
check "the pictures are laid out" '[ -f "$home/Mark.bmp" ] && ls "$home"/PagePic/*.bmp >/dev/null 2>&1'

sleep 1
for _ in 1 2 3; do xdotool key Next; done
sleep 0.3
xdotool key ctrl+m
confirm=$(timeout 30 xdotool search --sync --onlyvisible --name '^确认$' | head -n 1)
check "the confirmation dialog shows" '[ -n "$confirm" ]'
for _ in $(seq 100); do xdotool search --onlyvisible --name '^确认$' >/dev/null || break; sleep 0.1; done
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
check "the reader ends after File > 退出" '! kill -0 $reader_pid 2>/dev/null'

id=$(md5sum "$work/book.txt" | cut -c1-32 | tr a-f A-F)
check "Mark.dat holds the book with its bookmark" \
  'tr -d "\r" <"$home/Data/Mark.dat" | grep -Eqx "$id=[0-9]+/[0-9]+\^[0-9]+/[0-9]+"'
check "nothing was said of a folder that cannot be written" '! grep -q "无法写入" "$work/reader.log"'

# A home that cannot be made is said at start, with the system's reason.
touch "$work/file"
PAGELARK_HOME=$work/file/home LC_ALL=C.UTF-8 timeout 20 "$reader" >/dev/null 2>"$work/bad.log" &
bad=$!
pids+=($bad)
for _ in $(seq 100); do grep -q "无法写入数据文件夹" "$work/bad.log" && break; sleep 0.1; done
check "a home under a file is reported at start with the reason" \
  'grep -qF "无法写入数据文件夹：$work/file/home Not a directory" "$work/bad.log"'
kill "$bad" 2>/dev/null

[ "$fails" -eq 0 ] || { cat "$work/reader.log"; exit 1; }
