#!/usr/bin/env bash
# Side-by-side whole-process figures on a book of about 100 MB built from the corpus:
# md5sum, iconv and `pagelark-cli info` on the same file taking turns run by run, medians of RUNS runs,
# peak memory, each against md5sum (the time to read the book once).
# usage: bench/compare.sh [CLI] [CORPUS_DIR]   (defaults: build-release/bin/pagelark-cli, ../shared/corpus; env: RUNS=5, BOOK_MB=100, WORK=/tmp/pagelark-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
cli=$(bench_cli "${1:-}") || exit 1
corpus=$(bench_corpus "${2:-}") || exit 1
runs=${RUNS:-5}
book_mb=${BOOK_MB:-100}
work=${WORK:-/tmp/pagelark-bench}
mkdir -p "$work"
# The runs' figures, apart from other runs sharing WORK.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The books: the novels back to back until about BOOK_MB, in UTF-8, code page 936 and
# UTF-16 LE with its mark, and the UTF-8 text with its line breaks removed (one line).
bench_books "$corpus" "$work" "$book_mb"

# One run of a command; appends "wall_seconds peak_kib cpu_seconds" to the file named first.
# CPU time (user + system, all threads) shows what the wall time hides when the cores are shared.
once() {
  local out=$1 t0 t1
  shift
  t0=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$tmp/peak" "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  tail -1 "$tmp/peak" | awk -v ns="$((t1 - t0))" '{printf "%.3f %d %.2f\n", ns / 1e9, $1, $2 + $3}' >>"$out"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }
# "median_wall peak_kib median_cpu" of a file of once() lines.
summary() {
  echo "$(cut -d' ' -f1 "$1" | median) $(cut -d' ' -f2 "$1" | sort -n | tail -1) $(cut -d' ' -f3 "$1" | median)"
}
# The median of the paired ratios column $3 of file $1 over the same column of file $2 (run i of
# one command against run i of the other, which met the same load).
paired() {
  paste -d' ' <(cut -d' ' -f"$3" "$1") <(cut -d' ' -f"$3" "$2") | awk '$2 > 0 {print $1 / $2}' | median
}

row() { printf '%-26s %7s s wall %6s s cpu %8s MiB\n' "$1" "$2" "$4" "$(awk -v k="$3" 'BEGIN {printf "%.1f", k / 1024}')"; }

echo "pagelark-cli: $cli"
echo "runs per command: $runs, the commands taking turns (md5sum, iconv, info, md5sum, ...); median wall time,"
echo "median CPU time, peak resident memory; ratios are medians of the paired ratios; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in utf8 cp936 utf16le oneline; do
  file=$work/book-$kind.txt
  size=$(stat -c %s "$file")
  case $kind in
    cp936) from=CP936; to=UTF-8 ;;
    utf16le) from=UTF-16; to=CP936 ;;
    *) from=UTF-8; to=CP936 ;;
  esac
  echo
  echo "== $kind book: $(awk -v s="$size" 'BEGIN {printf "%.1f MB", s / 1e6}')"
  : >"$tmp/md5" && : >"$tmp/iconv" && : >"$tmp/info"
  md5sum "$file" >/dev/null # warm the page cache
  for _ in $(seq "$runs"); do
    once "$tmp/md5" md5sum "$file"
    once "$tmp/iconv" iconv -f "$from" -t "$to" "$file"
    once "$tmp/info" "$cli" info "$file"
  done
  read -r md5_t md5_m md5_c < <(summary "$tmp/md5")
  read -r icv_t icv_m icv_c < <(summary "$tmp/iconv")
  read -r cli_t cli_m cli_c < <(summary "$tmp/info")
  row "md5sum" "$md5_t" "$md5_m" "$md5_c"
  row "iconv -f $from -t $to" "$icv_t" "$icv_m" "$icv_c"
  row "pagelark-cli info" "$cli_t" "$cli_m" "$cli_c"
  printf 'iconv / md5sum            = %.2f wall, %.2f cpu\n' "$(paired "$tmp/iconv" "$tmp/md5" 1)" "$(paired "$tmp/iconv" "$tmp/md5" 3)"
  printf 'info / md5sum             = %.2f wall, %.2f cpu\n' "$(paired "$tmp/info" "$tmp/md5" 1)" "$(paired "$tmp/info" "$tmp/md5" 3)"
  awk -v km="$cli_m" -v s="$size" 'BEGIN {
    printf "info peak / file size     = %.2f; peak - 1.15 x file = %.1f MiB\n", km * 1024 / s, (km * 1024 - 1.15 * s) / 1048576 }'
done

# The reader's open in its own process on the UTF-8 and code page 936 books: from the call of the open
# to the first page drawn (offscreen, inside a window already shown, so it leaves out the start; see
# bench/first_page_compare.sh for the time a user sees), paired with md5sum of the same file, and its
# memory after the open (all resident, and the private part the system cannot take back).
reader_bench=$(dirname "$cli")/pagelark_reader_bench
if [ -x "$reader_bench" ]; then
  for kind in utf8 cp936; do
    file=$work/book-$kind.txt
    : >"$tmp/open" && : >"$tmp/md5"
    for _ in $(seq "$runs"); do
      "$reader_bench" "$file" --open-only 2>/dev/null | tr '\n' ' ' |
        sed -n 's/^open to first page: \([0-9.]*\) ms.*resident after open \([0-9.]*\) MiB *private after open: \([0-9.]*\) MiB.*$/\1 \2 \3/p' | awk 1 >>"$tmp/open"
      once "$tmp/md5" md5sum "$file"
    done
    open_ms=$(cut -d' ' -f1 "$tmp/open" | median)
    rss_mib=$(cut -d' ' -f2 "$tmp/open" | median)
    anon_mib=$(cut -d' ' -f3 "$tmp/open" | median)
    ratio=$(paste -d' ' <(cut -d' ' -f1 "$tmp/open") <(cut -d' ' -f1 "$tmp/md5") | awk '{print $1 / 1000 / $2}' | median)
    echo
    echo "== reader on the $kind book (in-process open)"
    awk -v o="$open_ms" -v q="$ratio" -v r="$rss_mib" -v a="$anon_mib" -v s="$(stat -c %s "$file")" 'BEGIN {
      printf "open to first page        %7.3f s (median of runs)\n", o / 1000
      printf "open / md5sum            = %.2f (median of the paired ratios)\n", q
      printf "resident after open / file size = %.2f\n", r * 1048576 / s
      printf "private after open        %7.1f MiB = %.2f x file + %.1f MiB over 0.2 x file\n", a, a * 1048576 / s, a - 0.2 * s / 1048576 }'
  done
fi
