#!/usr/bin/env bash
# Installs what is needed, builds a release build and starts the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build BUILD_TYPE=Release bash scripts/build.sh
exec build/bin/pagelark "$@"
