#!/usr/bin/env bash
# A screenshot of the running reader under Xvfb (with openbox), a generated novel open, settings in
# a temporary folder. Without arguments it writes docs/screenshot.png, the README's picture.
# usage: scripts/screenshot.sh [OUT.png [KEY...]]
#   KEY: xdotool key names pressed in the window before the shot, e.g. ctrl+n (night paper),
#        F11 (full screen), "alt+h k" (帮助 > 快捷键).
# Environment: BIN, the folder of pagelark and novel_text (default build/bin); SCREEN, the screen's
# size (default 1280x800); INI, lines for Options.ini (e.g. "[VIEWER]\nFitWidth=1"); the reader takes
# QT_SCALE_FACTOR and the like from the environment as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
shift || true
bin=${BIN:-build/bin}
for tool in Xvfb openbox xdotool xprop import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (bash scripts/install-deps.sh)"; exit 1; }
done
[ -x "$bin/pagelark" ] && [ -x "$bin/novel_text" ] || { echo "screenshot: no $bin/pagelark or $bin/novel_text (bash scripts/build.sh)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 "${SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <&5 || { echo "screenshot: Xvfb did not start"; exit 1; }
export DISPLAY=:$display QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 PAGELARK_HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$PAGELARK_HOME" "$XDG_RUNTIME_DIR"
[ -z "${INI:-}" ] || printf '%b\n' "$INI" >"$PAGELARK_HOME/Options.ini"
chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

book=$work/books/凡人修仙记.txt
mkdir -p "$work/books"
"$bin/novel_text" 7 "$book"
"$bin/pagelark" "$book" >"$work/reader.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Pagelark' | head -1) || {
  echo "screenshot: no reader window"
  cat "$work/reader.log"
  exit 1
}
# The book opens, the window settles maximised.
sleep 3
for keys in "$@"; do
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  # shellcheck disable=SC2086 # a KEY may be several keys in turn
  xdotool key --clearmodifiers --delay 150 $keys
  sleep 1.5
done
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "$out"
