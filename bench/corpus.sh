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
