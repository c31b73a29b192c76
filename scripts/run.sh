#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when a display is
# present; otherwise it plays a short headless tour (scripts/headless-tour.txt) on a saved
# game of its own, writes a screenshot of each scene it passes through and ends by itself.
# Extra arguments go to the runner after the tour's own, so they win (--data-dir DIR,
# --lang zh_CN, --seed N ...; see desktop/README.md or `garage --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build
runner=build/desktop/garage
if [ ! -x "$runner" ]; then
  echo "run: the desktop runner is not built yet; the engine library and the tests are." >&2
  echo "run: build/ holds what exists so far; 'scripts/test.sh' runs the tests." >&2
  exit 0
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$runner" "$@"
fi
shots="${SCREENSHOT_DIR:-build/screenshots}"
data=build/tour-data
# Each tour starts a new game, and the folder keeps the screenshots of this tour alone.
rm -rf "$data"
mkdir -p "$shots"
rm -f "$shots"/[0-9][0-9]-*.png
log=build/tour.log
echo "run: no display; playing the headless tour on a new game in $data (some 15 seconds)" >&2
status=0
"$runner" --headless --data-dir "$data" --screenshots "$shots" --script scripts/headless-tour.txt "$@" \
  >build/tour-answers.txt 2>"$log" || status=$?
# The runner's warnings and errors, and where each screenshot went; the whole log is kept.
grep -E '^[WE] \[|screenshot ' "$log" >&2 || true
sed -n 's/^error /run: a tour command failed: /p' build/tour-answers.txt >&2
echo "run: the tour ended (exit status $status); its log is $log, its screenshots are in $shots" >&2
exit "$status"
