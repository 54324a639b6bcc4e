#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for FUZZ_SECONDS (default 60),
# or for FUZZ_RUNS inputs from a fixed seed (the same inputs every time: what CI runs), starting from the
# seeds in tests/fuzz/seeds/NAME when present. Exits non-zero on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p"; }
done
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CXX=clang++ CC=clang cmake -S . -B build-fuzz "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGELARK_FUZZ=ON \
  -DPAGELARK_BUILD_GUI=OFF -DPAGELARK_BUILD_TESTS=OFF -DPAGELARK_BUILD_BENCH=OFF >/dev/null
targets=$(cd tests/fuzz && ls *_fuzzer.cpp | sed 's/\.cpp$//')
cmake --build build-fuzz --parallel "$(nproc)" --target $targets
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in $targets; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  seeds=tests/fuzz/seeds/$t
  [ -d "$seeds" ] || seeds=
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS" -seed=1)
    echo "== $t for $FUZZ_RUNS inputs"
  else
    limit=(-max_total_time="${FUZZ_SECONDS:-60}")
    echo "== $t for ${FUZZ_SECONDS:-60} s"
  fi
  build-fuzz/bin/$t "${limit[@]}" -max_len=65536 -print_final_stats=1 "$corpus" $seeds
done
echo "fuzz: $(wc -w <<<"$targets") passed, 0 failed"
