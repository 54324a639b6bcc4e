#!/usr/bin/env bash
# Converting a whole corpus novel to Traditional Chinese: `pagelark-cli convert traditional` on the
# code page 936 text against `opencc -c s2tw.json` (the table the reader converts with) on the same
# text in UTF-8, side by side, and the lines where the two differ.
# usage: bench/convert_compare.sh [pagelark-cli] [CORPUS_DIR|novel.txt] [runs]   (env: SHOW=10 differing lines)
# (defaults: build-release/bin/pagelark-cli, hongloumeng.txt of ../shared/corpus)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
cli=$(bench_cli "${1:-}") || exit 1
novel=$(bench_novel "${2:-}") || exit 1
runs=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tr -d '\r' <"$novel" >"$work/book.utf8"
iconv -c -f UTF-8 -t CP936 "$novel" >"$work/book.gbk"

# One timed run: standard input from $1, stdout discarded; appends "wall cpu" to $2, where cpu is
# user + system time, which other load on a shared machine disturbs less than wall time.
timed() {
  local input=$1 out=$2
  shift 2
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" <"$input" >/dev/null
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time" >>"$out"
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ours() { "$cli" convert traditional <"$work/book.gbk"; }
theirs() { opencc -c s2tw.json -i "$work/book.utf8"; }

ours >/dev/null # warm the page cache and the dictionaries
theirs >/dev/null
# Interleaved, so both commands meet the same background load.
for _ in $(seq "$runs"); do
  timed "$work/book.gbk" "$work/ours.times" "$cli" convert traditional
  timed /dev/null "$work/theirs.times" opencc -c s2tw.json -i "$work/book.utf8"
done
w_ours=$(cut -d' ' -f1 "$work/ours.times" | median)
c_ours=$(cut -d' ' -f2 "$work/ours.times" | median)
w_theirs=$(cut -d' ' -f1 "$work/theirs.times" | median)
c_theirs=$(cut -d' ' -f2 "$work/theirs.times" | median)
printf 'book: %s (%s bytes CP936, %s bytes UTF-8), median of %s runs\n' "$(basename "$novel")" \
  "$(stat -c %s "$work/book.gbk")" "$(stat -c %s "$work/book.utf8")" "$runs"
printf '%-34s %8s %8s\n' '' 'wall s' 'cpu s'
printf '%-34s %8.3f %8.3f\n' 'pagelark-cli convert traditional' "$w_ours" "$c_ours"
printf '%-34s %8.3f %8.3f\n' 'opencc -c s2tw.json' "$w_theirs" "$c_theirs"
printf '%-34s %7.2fx %7.2fx  (goal <= 1.2)\n' 'ratio' "$(echo "$w_ours / $w_theirs" | bc -l)" "$(echo "$c_ours / $c_theirs" | bc -l)"
# The same words either way: compare the outputs in UTF-8 (characters outside CP936 are "?" in ours).
ours | iconv -f CP936 -t UTF-8 | tr -d '\r' >"$work/ours.txt"
theirs >"$work/theirs.txt"
differing=$(diff "$work/ours.txt" "$work/theirs.txt" | grep -c '^<' || true)
printf 'lines differing from opencc -c s2tw.json: %s of %s\n' "$differing" "$(wc -l <"$work/theirs.txt")"
# The first few, ours above theirs, to see what differs.
diff "$work/ours.txt" "$work/theirs.txt" | grep '^[<>]' | head -n "${SHOW:-10}" || true
