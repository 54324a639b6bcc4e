#!/usr/bin/env bash
# Saving 100 pages of a corpus novel as pictures: `pagelark-cli export` (decode, lay out, draw and
# encode every page) against ImageMagick's `mogrify` turning the same 100 pages, given as BMP files,
# into pictures in one process, as a user would; the time and the bytes of each. PNG, then JPEG at
# quality 60; interleaved runs, medians.
# usage: bench/export_compare.sh [pagelark-cli] [CORPUS_DIR|novel.txt] [runs]
# (defaults: build-release/bin/pagelark-cli, hongloumeng.txt of ../shared/corpus)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/corpus.sh"
cli=$(bench_cli "${1:-}") || exit 1
novel=$(bench_novel "${2:-}") || exit 1
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The default settings: a temporary program folder with no Options.ini.
export PAGELARK_HOME=$work/home
mkdir -p "$PAGELARK_HOME/Data" "$PAGELARK_HOME/PagePic" "$work/bmp"
iconv -c -f UTF-8 -t CP936 "$novel" >"$work/book.txt"

# The pages as BMP files, drawn by us once: ImageMagick's input.
"$cli" export "$work/book.txt" --pages 1-100 --format bmp --dir "$work/bmp" --prefix p >/dev/null

# One timed run of a command; appends "wall cpu" (cpu = user + system) to the file named first.
timed() {
  local out=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time" >>"$out"
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
column_median() { cut -d' ' -f"$2" "$1" | median; }

ours() { # format outdir
  rm -rf "$2" && mkdir -p "$2"
  timed "$work/ours.$1" "$cli" export "$work/book.txt" --pages 1-100 --format "$1" --dir "$2" --prefix p
}
theirs() { # format outdir [mogrify options]
  local format=$1 dir=$2 ext=png
  shift 2
  [ "$format" = jpeg ] && ext=jpg
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$work"/bmp/*.bmp "$dir"/
  timed "$work/theirs.$format" mogrify -format "$ext" "$@" "$dir"/*.bmp
  rm -f "$dir"/*.bmp
}

printf 'book: %s, pages 1-100 of %s; median of %s runs; %s cores, load %s\n' "$(basename "$novel")" \
  "$("$cli" info "$work/book.txt" | awk '/^pages:/ { print $2 }')" "$runs" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %8s %8s\n' '' 'wall s' 'cpu s'
for format in png jpeg; do
  opts=()
  [ "$format" = jpeg ] && opts=(-quality 60)
  ours "$format" "$work/warm" # warm the page cache and the fonts
  for _ in $(seq "$runs"); do
    ours "$format" "$work/ours"
    theirs "$format" "$work/theirs" "${opts[@]}"
  done
  [ "$(ls "$work/ours" | wc -l)" -eq 100 ] && [ "$(ls "$work/theirs" | wc -l)" -eq 100 ] || { echo "missing pictures" >&2; exit 1; }
  wo=$(column_median "$work/ours.$format" 1); co=$(column_median "$work/ours.$format" 2)
  wt=$(column_median "$work/theirs.$format" 1); ct=$(column_median "$work/theirs.$format" 2)
  printf '%-44s %8.3f %8.3f\n' "pagelark-cli export --format $format (draws)" "$wo" "$co"
  printf '%-44s %8.3f %8.3f\n' "mogrify -format $format ${opts[*]} (100 BMP)" "$wt" "$ct"
  printf '%-44s %7.2fx %7.2fx  (goal <= 1)\n' "ratio" "$(echo "$wo / $wt" | bc -l)" "$(echo "$co / $ct" | bc -l)"
  bo=$(cat "$work"/ours/* | wc -c); bt=$(cat "$work"/theirs/* | wc -c)
  goal=
  [ "$format" = png ] && goal='  (goal <= 1.05)'
  printf '%-44s %8s %8s  = %.3fx%s\n' "bytes: ours, mogrify" "$bo" "$bt" "$(echo "$bo / $bt" | bc -l)" "$goal"
done
