#!/usr/bin/env bash
# Chapter detection and hit counting on a ~100 MB code page 936 book built from the corpus (as
# bench/compare.sh builds it), side by side with grep on the same bytes, in one run.
# usage: bench/navigation_compare.sh CORPUS_DIR [BIN_DIR]   (env: RUNS=5, BOOK_MB=100, WORD=宝玉,
#        WORK=/tmp/pagelark-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=${1:?usage: bench/navigation_compare.sh CORPUS_DIR [BIN_DIR]}
bin=${2:-$here/../build/bin}
runs=${RUNS:-5}
book_mb=${BOOK_MB:-100}
word=${WORD:-宝玉}
work=${WORK:-/tmp/pagelark-bench}
mkdir -p "$work"

# The novels back to back until about BOOK_MB of UTF-8, then that text in code page 936.
utf8=$work/book-utf8.txt
book=$work/book-cp936.txt
size_ok() { local mb=$(($(stat -c %s "$1") / 1000000)); [ "$mb" -ge $((book_mb * 97 / 100)) ] && [ "$mb" -le $((book_mb * 103 / 100)) ]; }
if [ ! -s "$utf8" ] || ! size_ok "$utf8"; then
  : >"$utf8"
  while [ "$(stat -c %s "$utf8")" -lt "$((book_mb * 1000000))" ]; do cat "$corpus"/*.txt >>"$utf8"; done
  iconv -f UTF-8 -t CP936 "$utf8" >"$book"
fi
[ -s "$book" ] || iconv -f UTF-8 -t CP936 "$utf8" >"$book"

# Median CPU seconds (user + system) and wall seconds of RUNS runs of a shell command line.
measure() {
  local cpus=() walls=() t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    /usr/bin/time -f '%U %S' -o "$work/.cpu" bash -c "$1" >"$work/.out"
    t1=$(date +%s%N)
    cpus+=("$(tail -1 "$work/.cpu" | awk '{print $1 + $2}')")
    walls+=("$(( (t1 - t0) / 1000000 ))")
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
    "$(printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)] / 1000}')" \
    "$(head -c 40 "$work/.out" | tr -d '\n')"
}
row() { printf '%-58s %6s s cpu %6s s wall   %s\n' "$1" "$2" "$3" "$4"; }
# One row: a label and the command line it measures.
compare() { local c w o; read -r c w o < <(measure "$2"); row "$1" "$c" "$w" "$o"; }

# grep's patterns in code page 936 bytes: the main heading form, and the word.
heading=$(printf '%s' '^( |	|　)*第(0|1|2|3|4|5|6|7|8|9|零|〇|一|二|两|三|四|五|六|七|八|九|十|百|千|万)+(章|回|节|卷|集|部|篇)' | iconv -f UTF-8 -t CP936)
needle=$(printf '%s' "$word" | iconv -f UTF-8 -t CP936)
printf '%s' "$heading" >"$work/.heading"
printf '%s' "$needle" >"$work/.needle"

echo "book: $book ($(awk -v s="$(stat -c %s "$book")" 'BEGIN {printf "%.1f MB", s / 1e6}')), runs: $runs, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo
echo "== in-process CPU time of the work alone (the book decoded first, not counted)"
"$bin/pagelark_navigation_bench" "$book" "$word" "$runs"
echo
echo "== whole processes, median of $runs runs (CPU = user + system; output's first bytes)"
compare "LC_ALL=C grep -c -E (第…章 form)" "LC_ALL=C grep -c -E -f '$work/.heading' '$book'"
compare "pagelark-cli chapters | wc -l (decode + all rules)" "'$bin/pagelark-cli' chapters '$book' | wc -l"
compare "pagelark-cli info (decode and layout only)" "'$bin/pagelark-cli' info '$book' >/dev/null; echo decode-only"
compare "LC_ALL=C grep -o -F $word | wc -l" "LC_ALL=C grep -o -F -f '$work/.needle' '$book' | wc -l"
compare "LC_ALL=C grep -c -F $word (lines)" "LC_ALL=C grep -c -F -f '$work/.needle' '$book'"
compare "pagelark-cli search $word | wc -l (decode + search)" "'$bin/pagelark-cli' search '$book' '$word' | wc -l"
