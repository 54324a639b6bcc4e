#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite through ctest.
# With --sanitizers: builds the core (no widgets) with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the core tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

if [ "${1:-}" = "--sanitizers" ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DPAGELARK_SANITIZE=ON -DPAGELARK_BUILD_GUI=OFF -DPAGELARK_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd build-asan && ctest --output-on-failure --parallel "$(nproc)" -L core
  exit $?
fi

BUILD_DIR=build BUILD_TYPE=RelWithDebInfo bash scripts/build.sh
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
