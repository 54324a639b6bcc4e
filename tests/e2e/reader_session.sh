#!/usr/bin/env bash
# A reader's session, end to end: the real pagelark in a real X server (Xvfb), driven with xdotool
# from the keyboard and the mouse, in a temporary PAGELARK_HOME. Afterwards the files the session
# left behind and the screenshots taken along the way are checked.
# Arguments: the pagelark executable, the novel_text generator.
set -u
reader=$1
novel_text=$2
bin_dir=$(dirname "$reader")
for tool in Xvfb xdotool openbox import convert md5sum iconv; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

work=$(mktemp -d)
home=$work/app
books=$work/books
shots=$work/shots
mkdir -p "$home/Data" "$home/PagePic" "$books" "$shots"
cp "$bin_dir"/PagePic/*.bmp "$home/PagePic/" && cp "$bin_dir/Mark.bmp" "$home/"
# Two generated novels: the first in code page 936, the second in UTF-8.
"$novel_text" 1 "$work/novel1.txt" && iconv -f UTF-8 -t CP936 "$work/novel1.txt" >"$books/01-first.txt" \
  && "$novel_text" 2 "$books/02-second.txt" || { echo "the novels cannot be generated"; exit 1; }
printf '%s/\r\n' "$books" >"$home/Folders.his"

fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
pids=()
# E2E_KEEP=folder keeps the screenshots and the files of the session there.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && cp -r "$shots" "$home" "$E2E_KEEP/"
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it through a pipe.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <&5 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display
# A real window on that display, whatever the test runner set for the widget tests.
export QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager must be up before the window maps, or it may never manage it.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

shot() { import -window root "$shots/$1.png"; }
# Standard deviation of a region of the last screenshot: 0 for a flat colour.
spread() { convert "$shots/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:; }
spread_above() { awk -v v="$(spread "$1" "$2")" -v t="$3" 'BEGIN { exit !(v > t) }'; }
# Waits until the command succeeds (at most $1 tenths of a second).
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
view_changed() { import -window root -crop "$view_box" +repage "$work/now.png"; ! cmp -s "$work/now.png" "$work/before.png"; }

PAGELARK_HOME=$home LC_ALL=C.UTF-8 "$reader" >"$work/reader.log" 2>&1 &
reader_pid=$!
pids+=($reader_pid)
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pagelark V3.1.0.0$' | head -n 1)
[ -n "$win" ] || win=$(xdotool search --name '^Pagelark V3.1.0.0$' | head -n 1)
[ -n "$win" ] || xwininfo -root -tree | head -40
check "the window appears" '[ -n "$win" ]'
[ -n "$win" ] || { cat "$work/reader.log"; exit 1; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
wait_for 300 sh -c "xdotool getwindowgeometry $win | grep -q 'Geometry: 1[0-9][0-9][0-9]x'" # maximised (slow on a loaded machine)
eval "$(xdotool getwindowgeometry --shell "$win")"
# Maximised, the window's client area ends at the bottom of the 800-pixel screen (xdotool reports Y
# with the frame counted twice under a reparenting window manager).
Y=$((800 - HEIGHT))
menu_height=18
echo "window at $X,$Y, $WIDTH x $HEIGHT"
# The page view fills the right part below the tool bar; the status bar is the last 22 pixels.
view_box="$((WIDTH * 2 / 3))x$((HEIGHT / 2))+$((X + WIDTH / 3))+$((Y + 130))"
status_box="$((WIDTH / 3))x16+$((X + 4))+$((Y + HEIGHT - 18))"
import -window root -crop "$view_box" +repage "$work/before.png"

# File > folder history > first entry, from the keyboard.
xdotool key --window "$win" alt+f
sleep 0.3
xdotool key l Return
wait_for 200 view_changed
shot opened
check "a page is drawn after the open" 'spread_above opened "$view_box" 0.02'
check "the status bar shows text" 'spread_above opened "$status_box" 0.01'

# Read on: the page keys and the wheel over the page view.
xdotool mousemove $((X + WIDTH * 2 / 3)) $((Y + HEIGHT / 2))
xdotool click 1
for _ in 1 2 3 4 5 6; do xdotool key Next; done
for _ in 1 2 3 4 5; do xdotool click 5; done
sleep 0.5
# A bookmark on this page: Ctrl+M, then the confirmation counts down by itself.
xdotool key ctrl+m
confirm=$(timeout 30 xdotool search --sync --onlyvisible --name '^确认$' | head -n 1)
check "the confirmation dialog shows" '[ -n "$confirm" ]'
wait_for 100 sh -c "! xdotool search --onlyvisible --name '^确认\$' >/dev/null"
check "the confirmation closes by itself" "! xdotool search --onlyvisible --name '^确认\$' >/dev/null"
for _ in 1 2 3 4 5 6 7 8; do xdotool key Next; done
sleep 0.5

# The next file of the list: a click on the first row gives the list the focus, then Down and Enter.
import -window root -crop "$view_box" +repage "$work/before.png"
xdotool mousemove $((X + 60)) $((Y + menu_height + 68 + 4 + 18 + 9)) click 1
sleep 0.3
xdotool key Down Return
wait_for 200 view_changed
shot second

# Auto-scroll from the menu for a few ticks, then Esc.
xdotool mousemove $((X + WIDTH * 2 / 3)) $((Y + HEIGHT / 2)) click 1
xdotool key alt+a
sleep 0.3
xdotool key s
import -window root -crop "$view_box" +repage "$work/before.png"
check "auto-scroll moves the page" 'wait_for 60 view_changed'
xdotool key Escape
sleep 1.5
import -window root -crop "$view_box" +repage "$work/before.png"
sleep 1.5
check "Esc stops auto-scroll" '! view_changed'

# Traditional script, then close from the File menu.
xdotool key alt+a
sleep 0.3
xdotool key j
sleep 1
shot traditional
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
check "the reader ends after File > 退出" '! kill -0 $reader_pid 2>/dev/null'

# What the session left.
first_id=$(md5sum "$books/01-first.txt" | cut -c1-32 | tr a-f A-F)
mark=$(cat "$home/Data/Mark.dat" 2>/dev/null)
check "Mark.dat holds the first book with a bookmark and a reading position" \
  'tr -d "\r" <<<"$mark" | grep -Eqx "$first_id=[0-9]+/[0-9]+\^[0-9]+/[0-9]+"'
check "Files.his lists the second book, then the first" \
  '[ "$(tr -d "\r" <"$home/Files.his")" = "$(printf "%s\n%s" "$books/02-second.txt" "$books/01-first.txt")" ]'
check "Folders.his holds the folder" '[ "$(tr -d "\r" <"$home/Folders.his")" = "$books/" ]'
check "Options.ini has its 21 keys and the 21 beyond them" '[ "$(grep -c "=" "$home/Options.ini")" -eq 42 ]'
check "the window's place is kept, maximised" 'grep -q "^Maximized=1" "$home/Options.ini" && grep -q "^\[WINDOW\]" "$home/Options.ini"'

[ "$fails" -eq 0 ] || { cat "$work/reader.log"; exit 1; }
