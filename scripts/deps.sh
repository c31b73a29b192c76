#!/usr/bin/env bash
# Installs the Debian packages the build, the baker, the game and the tests need.
# Safe to run again: installs only what is missing.
# Usage: scripts/deps.sh [arm64]   (arm64: the cross compilers, the arm64 libraries and qemu-user
# for scripts/build-arm64.sh)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libpugixml-dev libpng-dev libjpeg62-turbo-dev libtiff-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsdl2-mixer-dev
  libchipmunk-dev
  libcairo2-dev fonts-droid-fallback fonts-dejavu-core
  xvfb xauth
  openjdk-17-jdk-headless
)

# The libraries the logic of the engine and the game needs, for arm64 (multiarch packages).
ARM64_LIBRARIES=(
  libc6 libstdc++6 libsqlite3-dev libpugixml-dev libchipmunk-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev libtiff-dev libgtest-dev libgmock-dev
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

if [ "${1:-}" = "arm64" ]; then
  PACKAGES=(crossbuild-essential-arm64 qemu-user-static)
  for p in "${ARM64_LIBRARIES[@]}"; do PACKAGES+=("$p:arm64"); done
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "deps: adding the arm64 architecture"
    $SUDO dpkg --add-architecture arm64
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
