#!/usr/bin/env bash
# Installs the Debian packages Qorvan needs, only those that are missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev libsodium-dev libopencc-dev libzint-dev libxlsxwriter-dev nettle-dev
  postgresql
  xvfb xauth fonts-noto-cjk fonts-arphic-uming poppler-utils unzip
  qt6-translations-l10n imagemagick zbar-tools
  desktop-file-utils appstream man-db groff-base dpkg-dev file
  # the sanitizer build and the fuzz targets: clang, its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
