#!/usr/bin/env bash
# The monkey soak: the runner's --monkey over several seeds, each on a fresh data folder.
# Stops at the first broken invariant (the runner prints the seed, the event and the events
# before it). Usage: scripts/soak.sh [BUILD_DIR] [EVENTS] [SEED...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
events="${2:-3000}"
shift 2 || shift $# || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
runner="$dir/desktop/garage"
resources="$dir/resources"
[ -d "$resources" ] || resources=build/resources
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for seed in "${seeds[@]}"; do
  if ! "$runner" --resources "$resources" --data-dir "$work/seed-$seed" --monkey "$events" --seed "$seed" \
      2>"$work/log-$seed"; then
    grep '^monkey:' "$work/log-$seed" || tail -n 40 "$work/log-$seed"
    echo "soak: seed $seed failed" >&2
    exit 1
  fi
  grep '^monkey:' "$work/log-$seed"
done
