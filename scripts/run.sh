#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, and runs the explorer: in a window
# where there is a display, headless (rendering pictures) where there is none.
# Extra arguments go to the program (see `build/map-explorer --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMAPX_TESTS=OFF -DMAPX_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target map-explorer
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here: running the built-in headless tour instead."
  exec build/map-explorer --tour map-explorer-tour
fi
exec build/map-explorer "$@"
