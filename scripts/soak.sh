#!/usr/bin/env bash
# The monkey soak: the runner's --monkey over several seeds, each on a fresh data folder, JOBS
# of them at a time (default 2), with SOAK_KILLS percent (default 30) of the restarts a
# SIGKILL. Prints each seed's summary (its events per area and their shares), or for a seed
# that broke an invariant the runner's report (the seed, the event and the events before
# it), and then fails.
# Usage: scripts/soak.sh [BUILD_DIR] [EVENTS] [SEED...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
events="${2:-3000}"
shift 2 || shift $# || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
jobs="${JOBS:-2}"
kills="${SOAK_KILLS:-30}"
runner="$dir/desktop/garage"
resources="$dir/resources"
[ -d "$resources" ] || resources=build/resources
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

soak() {
  local seed="$1"
  if "$runner" --resources "$resources" --data-dir "$work/seed-$seed" --monkey "$events" --seed "$seed" \
      --monkey-kills "$kills" 2>"$work/log-$seed"; then
    echo ok >"$work/done-$seed"
  else
    echo failed >"$work/done-$seed"
  fi
}

running=0
for seed in "${seeds[@]}"; do
  soak "$seed" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
status=0
for seed in "${seeds[@]}"; do
  if [ "$(cat "$work/done-$seed" 2>/dev/null)" != ok ]; then
    grep '^monkey:' "$work/log-$seed" || tail -n 40 "$work/log-$seed"
    echo "soak: seed $seed failed" >&2
    status=1
    continue
  fi
  grep '^monkey:' "$work/log-$seed"
done
exit "$status"
