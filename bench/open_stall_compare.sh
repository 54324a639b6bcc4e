#!/usr/bin/env bash
# The window's longest wait for a turn while a large book opens, two builds side by side in one
# run: a 330 MB code page 936 book and a 100 MB UTF-8 book made from the corpus, each opened in a
# fresh reader on offscreen with a 5 ms timer running, the builds taking turns run by run.
# usage: bench/open_stall_compare.sh NEW_BIN_DIR OLD_BIN_DIR [CORPUS_DIR]
#        (env: RUNS=3, WORK=/tmp/pagelark-bench; each bin dir holds pagelark_open_stall_bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
new=${1:?usage: open_stall_compare.sh NEW_BIN_DIR OLD_BIN_DIR [CORPUS_DIR]}
old=${2:?usage: open_stall_compare.sh NEW_BIN_DIR OLD_BIN_DIR [CORPUS_DIR]}
corpus=$(bench_corpus "${3:-}") || exit 1
runs=${RUNS:-3}
work=${WORK:-/tmp/pagelark-bench}
mkdir -p "$work"

# The books: the novels back to back until the size is reached.
utf8=$work/stall-utf8-100mb.txt
cp936=$work/stall-cp936-330mb.txt
if [ ! -s "$utf8" ]; then
  : >"$utf8.part"
  while [ "$(stat -c %s "$utf8.part")" -lt 100000000 ]; do cat "$corpus"/*.txt >>"$utf8.part"; done
  mv "$utf8.part" "$utf8"
fi
if [ ! -s "$cp936" ]; then
  iconv -f UTF-8 -t CP936 "$utf8" >"$work/.one-cp936"
  : >"$cp936.part"
  while [ "$(stat -c %s "$cp936.part")" -lt 330000000 ]; do cat "$work/.one-cp936" >>"$cp936.part"; done
  mv "$cp936.part" "$cp936"
  rm -f "$work/.one-cp936"
fi

# One open: "open_ms gap_ms".
one() {
  "$1/pagelark_open_stall_bench" "$2" 2>/dev/null |
    awk '/open to first page/ { o = $5; g = $11; sub(";", "", o); print o + 0, g + 0 }'
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }

echo "new: $new"
echo "old: $old"
echo "runs per build: $runs, taking turns; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for file in "$cp936" "$utf8"; do
  : >"$work/.new" && : >"$work/.old"
  for _ in $(seq "$runs"); do
    one "$new" "$file" >>"$work/.new"
    one "$old" "$file" >>"$work/.old"
  done
  echo
  echo "== $(basename "$file"): $(awk -v s="$(stat -c %s "$file")" 'BEGIN {printf "%.1f MB", s / 1e6}')"
  for build in new old; do
    printf '%-4s open to first page %8s ms (median)   longest gap between timer turns %8s ms (worst of %s)\n' "$build" \
      "$(cut -d' ' -f1 "$work/.$build" | median)" "$(cut -d' ' -f2 "$work/.$build" | sort -g | tail -1)" "$runs"
  done
  paste -d' ' <(cut -d' ' -f1 "$work/.new") <(cut -d' ' -f1 "$work/.old") | awk '{print $1 / $2}' | median |
    awk '{printf "new / old open time (median of the paired ratios) = %.2f\n", $1}'
done
