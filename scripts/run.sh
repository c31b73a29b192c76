#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when a display is
# present, otherwise headless, writing screenshots of the scenes it passes through.
# Extra arguments go to the runner (see desktop/README.md or `garage --help`).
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
mkdir -p "$shots"
echo "run: no display; running headless, screenshots go to $shots" >&2
exec "$runner" --headless --screenshots "$shots" "$@"
