#!/usr/bin/env bash
# Start to page text, measured from outside as a user sees it: the reader started with a book on an
# Xvfb display (one for the whole run), the screen grabbed until the page shows lines of text; each
# reader run paired with `md5sum` of the same book (taking turns, warm cache), medians and the
# median of the paired ratios; the reader's memory once the page shows and once it has gone quiet.
# usage: bench/first_page_compare.sh [--big] [--reopen] [BIN_DIR [BOOK...]]
#   BIN_DIR  the reader's folder (default build-release/bin of this repository)
#   BOOK     books to open (default: 100 MB code page 936, UTF-8 and UTF-16 LE books made from
#            ../shared/corpus; with --big also a 1 GB code page 936 book)
#   --reopen each book is opened once beforehand, moved near its end (End, two Page Up) and closed, so the
#            timed runs reopen it at that stored page
#   env: RUNS=5, WORK=/tmp/pagelark-bench, CORPUS=../shared/corpus, LINES=5 (text lines that count
#        as the page shown), AREA=34,18,62,70 (the page area: left, top, width, height in hundredths
#        of the window), DISPLAY_NUMBER=77
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
big=0 reopen=0
while [ $# -gt 0 ]; do
  case $1 in
    --big) big=1 ;;
    --reopen) reopen=1 ;;
    --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1 (try --help)" >&2; exit 1 ;;
    *) break ;;
  esac
  shift
done
bin=${1:-$bench_repo/build-release/bin}
[ $# -gt 0 ] && shift
runs=${RUNS:-5}
work=${WORK:-/tmp/pagelark-bench}
reader=$bin/pagelark
[ -x "$reader" ] || { echo "no reader at $reader: build the release first (bash scripts/run.sh)" >&2; exit 1; }
# The watcher comes from the reader's folder, else from this repository's release build, so an
# older build that lacks it can be measured too.
watch=$bin/pagelark_first_page_watch
[ -x "$watch" ] || watch=$bench_repo/build-release/bin/pagelark_first_page_watch
[ -x "$watch" ] || { echo "no pagelark_first_page_watch in $bin or build-release/bin: build the release first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "no Xvfb: apt-get install xvfb" >&2; exit 1; }
mkdir -p "$work"

books=("$@")
if [ ${#books[@]} -eq 0 ]; then
  corpus=$(bench_corpus "${CORPUS:-}") || exit 1
  for kind in cp936 utf8 utf16le; do books+=("$(bench_sized_book "$corpus" "$work" "$kind" 100)"); done
  [ "$big" = 1 ] && books+=("$(bench_sized_book "$corpus" "$work" cp936 1000)")
fi
for book in "${books[@]}"; do [ -f "$book" ] || { echo "no such book: $book" >&2; exit 1; }; done
# A book just written is still dirty in the page cache, and its mapped pages would count as the
# reader's private dirty memory.
sync "${books[@]}"

# A home of the run's own: the reader's data folder (PAGELARK_HOME), the user's folders and the
# runtime folder all under a temporary folder, so nothing of the user's is read or written and no
# running reader takes the book instead.
scratch=$(mktemp -d)
display=:${DISPLAY_NUMBER:-77}
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/runtime" && chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share \
  XDG_CACHE_HOME=$scratch/home/.cache XDG_STATE_HOME=$scratch/home/.local/state XDG_RUNTIME_DIR=$scratch/runtime \
  DISPLAY=$display
unset QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -br >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "Xvfb did not start on $display (another DISPLAY_NUMBER?)" >&2; exit 1; }

median() { sort -g | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }
# The value after the name in the watcher's line.
field() { awk -v k="$1" '{for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1)}'; }

# The data folder a reader run starts from: empty (a book never opened), or the prepared one.
fresh_home() {
  rm -rf "$scratch/pl"
  if [ "$reopen" = 1 ]; then cp -a "$scratch/prepared" "$scratch/pl"; else mkdir -p "$scratch/pl"; fi
}

# Waits until the process has used no CPU time for a second (its open done).
wait_quiet() {
  local last=-1 now quiet=0
  while [ "$quiet" -lt 2 ]; do
    sleep 0.5
    now=$(awk '{print $14 + $15}' "/proc/$1/stat")
    if [ "$now" -le "$((last + 1))" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
}

# Opens the book once, goes to its last page and two screens back (a last page may hold too few
# lines to count as text) and closes the reader the normal way, which stores
# the page in the prepared data folder.
prepare_reopen() {
  rm -rf "$scratch/prepared" && mkdir -p "$scratch/prepared"
  PAGELARK_HOME=$scratch/prepared "$reader" "$1" >/dev/null 2>&1 &
  local pid=$! win
  win=$(xdotool search --sync --pid "$pid" 2>/dev/null | head -1)
  wait_quiet "$pid"
  xdotool windowfocus --sync "$win" key End Prior Prior
  wait_quiet "$pid"
  kill -TERM "$pid"
  wait "$pid" || true
}

echo "reader: $reader"
echo "runs per book: $runs, reader and md5sum taking turns, warm cache; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$reopen" = 1 ] && echo "each run reopens the book at its stored page (two screens before its end)"
for book in "${books[@]}"; do
  size=$(stat -c %s "$book")
  [ "$reopen" = 1 ] && prepare_reopen "$book"
  md5sum "$book" >/dev/null # warm the page cache
  : >"$scratch/reader" && : >"$scratch/md5"
  for _ in $(seq "$runs"); do
    fresh_home
    PAGELARK_HOME=$scratch/pl "$watch" --settle --lines "${LINES:-5}" --area "${AREA:-34,18,62,70}" "$reader" "$book" \
      >>"$scratch/reader"
    "$watch" --exit md5sum "$book" >>"$scratch/md5"
  done
  echo
  echo "== $(basename "$book"): $(awk -v s="$size" 'BEGIN {printf "%.1f MB", s / 1e6}')"
  text=$(field text_ms <"$scratch/reader" | median)
  settled=$(field settled_ms <"$scratch/reader" | median)
  md5=$(field exit_ms <"$scratch/md5" | median)
  printf 'start to page text %8.0f ms   to quiet (open done) %8.0f ms   md5sum %8.0f ms   (medians)\n' \
    "$text" "$settled" "$md5"
  paste -d' ' <(field text_ms <"$scratch/reader") <(field exit_ms <"$scratch/md5") | awk '{print $1 / $2}' | median |
    awk '{printf "page text / md5sum wall = %.2f (median of the paired ratios)\n", $1}'
  # Anonymous memory is what only the reader holds and no file backs (the figure to compare with
  # the file's size); private dirty adds written copies of mapped pages, private clean the pages of
  # files (the book, libraries) no other process maps, which the system may drop.
  for when in text settled; do
    anon=$(field "${when}_anonymous_mib" <"$scratch/reader" | median)
    dirty=$(field "${when}_private_dirty_mib" <"$scratch/reader" | median)
    clean=$(field "${when}_private_clean_mib" <"$scratch/reader" | median)
    rss=$(field "${when}_rss_mib" <"$scratch/reader" | median)
    awk -v w="$when" -v a="$anon" -v d="$dirty" -v c="$clean" -v r="$rss" -v s="$size" 'BEGIN {
      printf "%-8s anonymous %7.1f MiB = %.3f x file   private dirty %7.1f   private clean %6.1f   resident %7.1f MiB\n",
        (w == "text" ? "at text" : "quiet"), a, a * 1048576 / s, d, c, r }'
  done
done
