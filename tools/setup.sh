#!/usr/bin/env bash
# Installs the Debian packages Vellora needs (when missing) and configures and builds it.
# Usage: tools/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libopenjp2-7-dev libgif-dev libwmf-dev libwebp-dev fonts-urw-base35
  libjpeg-turbo-progs
  libavif-dev libheif-dev libjxl-dev librsvg2-dev libexif-dev
  libx11-dev libxext-dev libxrandr-dev libxi-dev libxtst-dev libxfixes-dev libxres-dev
  libwxgtk3.2-dev libgtk-3-dev
  xvfb x11-xserver-utils trayer imagemagick picom
  xwallpaper feh hsetroot nitrogen
  libwayland-dev libwayland-bin wayland-protocols sway grim
  dpkg-dev file
  python3
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
