#!/usr/bin/env bash
# Side-by-side whole-process figures on a book of about 100 MB built from the corpus:
# md5sum, iconv and `pagelark-cli info` on the same file, medians of RUNS runs, peak memory.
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

# The books: the novels back to back until about BOOK_MB, in UTF-8, code page 936 and
# UTF-16 LE with its mark, and the UTF-8 text with its line breaks removed (one line).
bench_books "$corpus" "$work" "$book_mb"

# Runs a command RUNS times; prints "median_wall_seconds peak_kib median_cpu_seconds".
# CPU time (user + system, all threads) shows what the wall time hides when the cores are shared.
measure() {
  local times=() cpus=() peak=0 t0 t1 kib cpu
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$work/.peak" "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    read -r kib cpu < <(tail -1 "$work/.peak" | awk '{print $1, $2 + $3}')
    times+=("$(( (t1 - t0) / 1000 ))")
    cpus+=("$cpu")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  local median cpu_median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  cpu_median=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  awk -v us="$median" -v kib="$peak" -v c="$cpu_median" 'BEGIN {printf "%.3f %d %.2f\n", us / 1e6, kib, c}'
}

row() { printf '%-26s %7s s wall %6s s cpu %8s MiB\n' "$1" "$2" "$4" "$(awk -v k="$3" 'BEGIN {printf "%.1f", k / 1024}')"; }

echo "pagelark-cli: $cli"
echo "runs per command: $runs (median wall time, median CPU time, peak resident memory); $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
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
  read -r md5_t md5_m md5_c < <(measure md5sum "$file")
  read -r icv_t icv_m icv_c < <(measure iconv -f "$from" -t "$to" "$file")
  read -r cli_t cli_m cli_c < <(measure "$cli" info "$file")
  row "md5sum" "$md5_t" "$md5_m" "$md5_c"
  row "iconv -f $from -t $to" "$icv_t" "$icv_m" "$icv_c"
  row "pagelark-cli info" "$cli_t" "$cli_m" "$cli_c"
  awk -v c="$cli_t" -v m="$md5_t" -v i="$icv_t" -v km="$cli_m" -v s="$size" \
      -v cc="$cli_c" -v mc="$md5_c" -v ic="$icv_c" 'BEGIN {
    printf "info / (md5sum + iconv)  = %.2f wall, %.2f cpu\n", c / (m + i), cc / (mc + ic)
    printf "info / md5sum            = %.2f wall, %.2f cpu\n", c / m, cc / mc
    printf "info peak / file size    = %.2f; peak - 1.15 x file = %.1f MiB\n", km * 1024 / s, (km * 1024 - 1.15 * s) / 1048576 }'
done

# The reader itself on the UTF-8 and code page 936 books: from the call of the open to the first page
# drawn (offscreen), against `pagelark-cli info` on the same file, and its memory after the open
# (all resident, and the private part the system cannot take back).
reader_bench=$(dirname "$cli")/pagelark_reader_bench
if [ -x "$reader_bench" ]; then
  for kind in utf8 cp936; do
    file=$work/book-$kind.txt
    opens=()
    for _ in $(seq "$runs"); do
      opens+=("$("$reader_bench" "$file" --open-only 2>/dev/null | tr '\n' ' ' |
        sed -n 's/^open to first page: \([0-9.]*\) ms.*resident after open \([0-9.]*\) MiB *private after open: \([0-9.]*\) MiB.*$/\1 \2 \3/p')")
    done
    read -r open_ms rss_mib anon_mib < <(printf '%s\n' "${opens[@]}" | sort -g | awk '{a[NR]=$0} END {print a[int((NR+1)/2)]}')
    read -r info_t _ _ < <(measure "$cli" info "$file")
    echo
    echo "== reader on the $kind book"
    awk -v o="$open_ms" -v i="$info_t" -v r="$rss_mib" -v a="$anon_mib" -v s="$(stat -c %s "$file")" 'BEGIN {
      printf "open to first page        %7.3f s (median of runs)\n", o / 1000
      printf "open / info              = %.2f\n", o / 1000 / i
      printf "resident after open / file size = %.2f\n", r * 1048576 / s
      printf "private after open        %7.1f MiB = %.2f x file + %.1f MiB over 0.2 x file\n", a, a * 1048576 / s, a - 0.2 * s / 1048576 }'
  done
fi
