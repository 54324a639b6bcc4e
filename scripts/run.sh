#!/usr/bin/env bash
# Installs what is needed, builds a release build into build-release/ (its own folder, so it never
# rebuilds the test build in build/) and starts the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
# Said before anything is built: without a display the toolkit would only fail after the build.
case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal* | vnc* | linuxfb* | eglfs* | vkkhrdisplay*) ;;
  *)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "pagelark needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it from a desktop session)" >&2
      exit 1
    fi
    ;;
esac
bash scripts/install-deps.sh
BUILD_DIR=build-release BUILD_TYPE=Release bash scripts/build.sh -DPAGELARK_BUILD_TESTS=OFF
exec build-release/bin/pagelark "$@"
