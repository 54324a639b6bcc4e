# Sourced by the benchmark scripts: where the novels and the companion are, said in one line when
# they are not there.
bench_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_corpus [DIR]: the corpus folder (by default ../shared/corpus beside the repository).
bench_corpus() {
  local dir=${1:-$bench_repo/../shared/corpus}
  if ! compgen -G "$dir/*.txt" >/dev/null; then
    echo "no corpus: $dir holds no novels (*.txt); give the corpus folder as an argument" >&2
    return 1
  fi
  (cd "$dir" && pwd)
}

# bench_novel [DIR|FILE]: a novel file as given, or hongloumeng.txt of the corpus folder.
bench_novel() {
  if [ -f "${1:-}" ]; then echo "$1"; return; fi
  local dir
  dir=$(bench_corpus "${1:-}") || return 1
  [ -f "$dir/hongloumeng.txt" ] || { echo "no corpus: $dir has no hongloumeng.txt" >&2; return 1; }
  echo "$dir/hongloumeng.txt"
}

# bench_cli [CLI]: the companion to measure (by default the release build's).
bench_cli() {
  local cli=${1:-$bench_repo/build-release/bin/pagelark-cli}
  if [ ! -x "$cli" ]; then
    echo "no companion at $cli: build the release first (bash scripts/run.sh, or BUILD_DIR=build-release bash scripts/build.sh)" >&2
    return 1
  fi
  echo "$cli"
}

# bench_books CORPUS_DIR WORK MB: the novels back to back until about MB in UTF-8, then the same
# text in code page 936, in UTF-16 LE with its mark, and as one line, in WORK/book-KIND.txt
# (kept while the UTF-8 one is within 3 % of the size).
bench_books() {
  local corpus=$1 work=$2 mb=$3
  local utf8=$work/book-utf8.txt size
  size=$( [ -s "$utf8" ] && stat -c %s "$utf8" || echo 0)
  if [ "$((size / 1000000))" -ge "$((mb * 97 / 100))" ] && [ "$((size / 1000000))" -le "$((mb * 103 / 100))" ] \
     && [ -s "$work/book-oneline.txt" ]; then
    return 0
  fi
  # Made beside and renamed, so a run that stops half way leaves no short book behind.
  : >"$utf8.part"
  while [ "$(stat -c %s "$utf8.part")" -lt "$((mb * 1000000))" ]; do
    cat "$corpus"/*.txt >>"$utf8.part"
  done
  iconv -f UTF-8 -t CP936 "$utf8.part" >"$work/book-cp936.txt.part"
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$utf8.part"; } >"$work/book-utf16le.txt.part"
  tr -d '\r\n' <"$utf8.part" >"$work/book-oneline.txt.part"
  local kind
  for kind in cp936 utf16le oneline utf8; do mv "$work/book-$kind.txt.part" "$work/book-$kind.txt"; done
}

# bench_sized_book CORPUS_DIR WORK KIND MB: prints the name of a book of about MB megabytes (at
# least) in KIND (cp936, utf8 or utf16le, which starts with its mark): the novels back to back in
# that encoding, repeated; made once in WORK/book-KIND-MBmb.txt.
bench_sized_book() {
  local corpus=$1 work=$2 kind=$3 mb=$4
  local book=$work/book-$kind-${mb}mb.txt
  if [ ! -s "$book" ]; then
    case $kind in
      cp936) cat "$corpus"/*.txt | iconv -f UTF-8 -t CP936 >"$book.unit" ;;
      utf16le) cat "$corpus"/*.txt | iconv -f UTF-8 -t UTF-16LE >"$book.unit" ;;
      *) cat "$corpus"/*.txt >"$book.unit" ;;
    esac
    if [ "$kind" = utf16le ]; then printf '\xff\xfe' >"$book.part"; else : >"$book.part"; fi
    while [ "$(stat -c %s "$book.part")" -lt "$((mb * 1000000))" ]; do cat "$book.unit" >>"$book.part"; done
    rm -f "$book.unit"
    mv "$book.part" "$book"
  fi
  echo "$book"
}
