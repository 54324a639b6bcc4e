#!/usr/bin/env bash
# Installs the Debian 12 packages Pagelark needs to build, run and test. Skips what is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libicu-dev libssl-dev libopencc-dev opencc
  libjpeg-dev libpng-dev libgif-dev libimagequant-dev
  fonts-arphic-uming fontconfig
  libgtest-dev libgmock-dev libbenchmark-dev ccache
  xvfb xdotool x11-utils openbox imagemagick desktop-file-utils xdg-utils time
  # Faces for what AR PL UMing lacks: HanaMin has CJK Extension B (𠮷), DejaVu Sans and Noto Color
  # Emoji the emoji (DejaVu's few in black, the rest in colour).
  fonts-hanazono fonts-dejavu-core fonts-noto-color-emoji
  dpkg-dev file appstream
  libespeak-ng-dev espeak-ng-data libsndfile1-dev qt6-multimedia-dev sox pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
