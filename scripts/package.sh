#!/usr/bin/env bash
# Builds the Debian package from a Release build in BUILD_DIR (default build-package/):
# pagelark_<version>_amd64.deb in that folder, its Depends found by dpkg-shlibdeps. Prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
build_dir=${BUILD_DIR:-build-package}
BUILD_DIR=$build_dir BUILD_TYPE=Release bash scripts/build.sh -DPAGELARK_BUILD_TESTS=OFF -DPAGELARK_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >&2
rm -f "$build_dir"/pagelark_*.deb
(cd "$build_dir" && cpack -G DEB >&2)
ls "$PWD/$build_dir"/pagelark_*_amd64.deb
