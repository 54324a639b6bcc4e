#!/usr/bin/env bash
# The reader of two builds side by side in one run: open to the first page drawn and the memory
# after the open, on the books bench/compare.sh lays out, the two builds taking turns run by run.
# usage: bench/reader_compare.sh NEW_BIN_DIR OLD_BIN_DIR   (env: RUNS=5, WORK=/tmp/pagelark-bench)
set -euo pipefail
new=${1:?usage: reader_compare.sh NEW_BIN_DIR OLD_BIN_DIR}
old=${2:?usage: reader_compare.sh NEW_BIN_DIR OLD_BIN_DIR}
runs=${RUNS:-5}
work=${WORK:-/tmp/pagelark-bench}

# One open: "open_ms resident_mib private_mib" (private is blank when the build does not print it).
one() {
  "$1/pagelark_reader_bench" "$2" --open-only 2>/dev/null | tr '\n' ' ' | awk '{
    o = r = a = "-"
    for (i = 1; i <= NF; ++i) {
      if ($i == "page:" && $(i - 1) == "first") o = $(i + 1)
      if ($i == "open" && $(i - 1) == "after" && $(i - 2) == "resident") r = $(i + 1)
      if ($i == "open:" && $(i - 2) == "private") a = $(i + 1)
    }
    print o, r, a }'
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }

echo "new: $new"
echo "old: $old"
echo "runs per build: $runs, taking turns; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for kind in cp936 utf8 utf16le; do
  file=$work/book-$kind.txt
  [ -s "$file" ] || { echo "no $file: run bench/compare.sh first" >&2; exit 1; }
  : >"$work/.new" && : >"$work/.old"
  for _ in $(seq "$runs"); do
    one "$new" "$file" >>"$work/.new"
    one "$old" "$file" >>"$work/.old"
  done
  size=$(stat -c %s "$file")
  echo
  echo "== $kind book: $(awk -v s="$size" 'BEGIN {printf "%.1f MB", s / 1e6}')"
  for build in new old; do
    o=$(cut -d' ' -f1 "$work/.$build" | median)
    r=$(cut -d' ' -f2 "$work/.$build" | median)
    a=$(cut -d' ' -f3 "$work/.$build" | grep -v -- - | median)
    printf '%-4s open to first page %8s ms   resident after open %7s MiB   private after open %7s MiB\n' "$build" "$o" "$r" "$a"
  done
  paste -d' ' <(cut -d' ' -f1 "$work/.new") <(cut -d' ' -f1 "$work/.old") | awk '{print $1 / $2}' | median |
    awk '{printf "new / old open time (median of the paired ratios) = %.2f\n", $1}'
  a=$(cut -d' ' -f3 "$work/.new" | grep -v -- - | median)
  awk -v a="$a" -v s="$size" 'BEGIN { if (a != "-") printf "new private after open = %.2f x file + %.1f MiB over 0.2 x file\n", a * 1048576 / s, a - 0.2 * s / 1048576 }'
done
