#!/usr/bin/env bash
# Cross-builds the engine and the game for arm64 Linux without the window, GPU and audio-device
# backends (what a phone replaces), with the tests that need none of them, and runs those tests
# under qemu-user. Installs what is missing first (scripts/deps.sh arm64).
# Usage: scripts/build-arm64.sh [BUILD_DIR] [HOST_BUILD_DIR]
#   HOST_BUILD_DIR holds a baked resource set (default: build); the scene tests read it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh arm64
dir="${1:-build-arm64}"
host="${2:-build}"
jobs="${JOBS:-$(nproc)}"
resources=""
if [ -d "$host/resources" ]; then
  resources="$(cd "$host/resources" && pwd)"
else
  echo "build-arm64: no baked set in $host/resources; the tests that read it will fail" >&2
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DGARAGE_DEVICE_BACKENDS=OFF -DGARAGE_RESOURCES_FROM="$resources"
fi
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900
