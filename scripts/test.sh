#!/usr/bin/env bash
# Installs what is missing, builds everything (including the baked resources) and runs
# the whole test suite. Usage: scripts/test.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir="${1:-build}"
shift || true
./scripts/build.sh "$dir" "$@"
jobs="${JOBS:-$(nproc)}"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
