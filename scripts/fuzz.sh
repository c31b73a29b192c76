#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DGARAGE_FUZZ=ON over its seed corpus.
# Usage: scripts/fuzz.sh BUILD_DIR RUNS   (RUNS=0 with MAX_TIME=s runs for a time instead)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-asan}"
runs="${2:-20000}"
shopt -s nullglob
for target in "$dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=fuzz/corpus/${name%_fuzz}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  args=(-runs="$runs" -max_len=65536)
  [ -n "${MAX_TIME:-}" ] && args=(-max_total_time="$MAX_TIME" -max_len=65536)
  echo "fuzz: $name ${args[*]}"
  "$target" "${args[@]}" "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
