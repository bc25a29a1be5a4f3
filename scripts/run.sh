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
if [[ $# -eq 0 ]]; then
  # A display that is named but cannot be opened (no server there) gets the tour too.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  set +e
  { build/map-explorer 2>&1 1>&3 | tee "$log" >&2; } 3>&1
  status=${PIPESTATUS[0]}
  set -e
  if [[ $status -eq 2 ]] && grep -q '^map-explorer: cannot open the display' "$log"; then
    echo "The display could not be opened: running the built-in headless tour instead."
    exec build/map-explorer --tour map-explorer-tour
  fi
  exit "$status"
fi
exec build/map-explorer "$@"
