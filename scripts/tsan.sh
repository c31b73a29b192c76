#!/usr/bin/env bash
# Builds the test executables of the areas that use threads with ThreadSanitizer (clang) and
# runs them: engine_core (the main-thread queue), engine_gfx (the texture loader), engine_io
# (the store and file reads on other threads), engine_platform and game_platform (Java
# threads calling the natives). No benchmarks. A baked set given as RESOURCES is used
# instead of building the baker and baking (the baker, a tool, is built without the
# sanitizer when it is built at all).
# Usage: scripts/tsan.sh [BUILD_DIR] [RESOURCES] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-tsan}"
resources="${2:-}"
shift 2 || shift $# || true
jobs="${JOBS:-$(nproc)}"
areas="engine_core engine_gfx engine_io engine_platform game_platform"
targets=""
for area in $areas; do targets="$targets ${area}_tests"; done
if [ ! -f "$dir/build.ninja" ]; then
  extra=()
  [ -n "$resources" ] && extra=(-DGARAGE_RESOURCES_FROM="$(cd "$resources" && pwd)")
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DGARAGE_TSAN=ON -DGARAGE_BENCH=OFF "${extra[@]}" "$@"
fi
[ -z "$resources" ] && targets="$targets bake_resources"
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $targets
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 -L "^($(echo "$areas" | tr ' ' '|'))\$"
