#!/usr/bin/env bash
# Reading aloud end to end: the real reader in Xvfb with espeak-ng's voice played into a PulseAudio
# null sink of the test's own. F5 marks the sentence being spoken; the mark moves down the page as
# the voice goes on; Shift+F5 takes the mark away. The mark is found in the screenshots by its tint.
# (The view following the mark over the pages is tested with a fake engine, test_speech_window.)
# Arguments: the pagelark executable.
set -u
reader=$1
bin_dir=$(dirname "$reader")
for tool in Xvfb xdotool openbox import convert pulseaudio pactl iconv; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done

work=$(mktemp -d)
home=$work/app
shots=$work/shots
mkdir -p "$home/Data" "$home/PagePic" "$shots" "$work/pulse" && chmod 700 "$work/pulse"
cp "$bin_dir"/PagePic/*.bmp "$home/PagePic/" && cp "$bin_dir/Mark.bmp" "$home/"
# Short sentences, read at espeak-ng's fastest: the mark passes the view's bottom within seconds.
{ for i in $(seq 0 119); do printf '第%d句。\r\n' "$i"; done; } | iconv -f UTF-8 -t CP936 >"$work/book.txt"
# Large type: a sentence a line moves the mark far.
printf '[TEXTFONT]\r\nSize=24\r\n[SPEECH]\r\nRate=450\r\n' >"$home/Options.ini"

fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && cp -r "$shots" "$E2E_KEEP/"
  rm -rf "$work"
}
trap cleanup EXIT

# A sound server of our own with a sink that plays into nothing.
export XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse PULSE_STATE_PATH=$work/pulse HOME=$work
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-null-sink sink_name=silence" --load=module-native-protocol-unix >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start"; cat "$work/pulse.log"; exit 1; }

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <&5 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb PAGELARK_HOME=$home
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
shot() { import -window root "$shots/$1.png"; }
# The box of the mark's tint (white paper under the translucent blue) in the page view of a
# screenshot: "W H X Y" in the screen's coordinates, or nothing when there is no mark.
page_area=1010x670+250+110
mark_box() {
  convert "$shots/$1.png" -crop "$page_area" +repage -fill black -fuzz 4% +opaque 'rgb(197,222,255)' -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | awk '$1 > 5 && $2 > 5 { sub(/^\+/, "", $3); sub(/^\+/, "", $4); print $1, $2, $3 + 250, $4 + 110 }'
}
mark_top() { mark_box "$1" | awk '{ print $4 }'; }
# Page body rows below the tool bar.
view_box=1000x200+260+560

"$reader" "$work/book.txt" >"$work/reader.log" 2>&1 &
pids+=($!)
window_up() { xdotool search --name 'Pagelark' >/dev/null 2>&1; }
wait_for 200 window_up || { echo "the reader did not start"; cat "$work/reader.log"; exit 1; }
book_shown() { shot open; convert "$shots/open.png" -crop "$view_box" +repage -format '%[fx:standard_deviation]' info: | awk '{ exit !($1 > 0.02) }'; }
wait_for 200 book_shown
check "the book is shown before reading" 'book_shown'
xdotool windowactivate --sync "$(xdotool search --name Pagelark | head -1)" 2>/dev/null
xdotool key F5

first_mark() { shot first; [ -n "$(mark_top first)" ]; }
wait_for 100 first_mark
y1=$(mark_top first)
echo "the mark first at y=$y1"
check "F5 marks the sentence being spoken" '[ -n "$y1" ]'
# Further down the page at a later moment: the next sentence, a line below.
moved_down() { shot later; local y; y=$(mark_top later); [ -n "$y" ] && [ "$y" -gt $((y1 + 20)) ]; }
wait_for 400 moved_down
y2=$(mark_top later)
echo "the mark later at y=$y2"
check "the marked sentence moves down as the voice goes on" '[ -n "$y2" ] && [ "$y2" -gt $((y1 + 20)) ]'
xdotool key shift+F5
unmarked() { shot stopped; [ -z "$(mark_top stopped)" ]; }
wait_for 50 unmarked
check "Shift+F5 stops and takes the mark away" 'unmarked'

[ "$fails" -eq 0 ]
