#!/usr/bin/env bash
# The recognition of Big5 against GBK and GB18030 over books made from the corpus: each novel, its
# Traditional form (opencc s2tw.json) written as Big5 (iconv -c), both forms written as GBK and as
# GB18030, whole and cut to their first 2 KB, 20 KB and 200 KB. Prints the encoding
# `pagelark-cli info` gives each book (0 code page 936, 5 Big5) and what it should give.
# usage: bench/big5_detection.sh [pagelark-cli] [CORPUS_DIR]
# (defaults: build-release/bin/pagelark-cli, ../shared/corpus)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
cli=$(bench_cli "${1:-}") || exit 1
corpus=$(bench_corpus "${2:-}") || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A settings folder of its own: no encoding kept by the user's reader decides for the books.
export PAGELARK_HOME=$work/home
mkdir -p "$PAGELARK_HOME/Data"

printf '%-16s %-20s %8s %9s %9s %s\n' novel kind size expected encoding result
wrong=0
total=0
for novel in "$corpus"/*.txt; do
  name=$(basename "$novel" .txt)
  opencc -c s2tw.json -i "$novel" -o "$work/$name.tw.utf8"
  iconv -c -f UTF-8 -t BIG5 "$work/$name.tw.utf8" >"$work/$name.big5"
  iconv -c -f UTF-8 -t GBK "$novel" >"$work/$name.gbk-simplified"
  iconv -c -f UTF-8 -t GBK "$work/$name.tw.utf8" >"$work/$name.gbk-traditional"
  iconv -f UTF-8 -t GB18030 "$novel" >"$work/$name.gb18030-simplified"
  iconv -f UTF-8 -t GB18030 "$work/$name.tw.utf8" >"$work/$name.gb18030-traditional"
  for kind in big5 gbk-simplified gbk-traditional gb18030-simplified gb18030-traditional; do
    expected=0
    [ "$kind" = big5 ] && expected=5
    for size in 2K 20K 200K whole; do
      book=$work/book.txt
      if [ "$size" = whole ]; then
        cp "$work/$name.$kind" "$book"
      else
        head -c "$((${size%K} * 1024))" "$work/$name.$kind" >"$book"
      fi
      got=$("$cli" info "$book" | sed -n 's/^encoding: //p')
      result=ok
      if [ "$got" != "$expected" ]; then
        result=WRONG
        wrong=$((wrong + 1))
      fi
      total=$((total + 1))
      printf '%-16s %-20s %8s %9s %9s %s\n' "$name" "$kind" "$size" "$expected" "$got" "$result"
    done
  done
done
echo "books: $total, wrong: $wrong"
