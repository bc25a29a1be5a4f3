#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, and runs the explorer: in a window
# where there is a display, headless (rendering pictures) where there is none.
# Extra arguments go to the program (see `build-release/map-explorer --help`).
# It builds in build-release/, a folder of its own: build/ is the test build
# (scripts/test.sh), configured with other options, and sharing it would rebuild
# everything each time one followed the other.
# The program runs in the folder the user started this from: relative paths in its
# options, F12's pictures and the tour's folder are there, not in the repository.
set -euo pipefail
here=$PWD
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
scripts/setup-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMAPX_TESTS=OFF -DMAPX_BENCH=OFF >/dev/null
# Quiet when there is nothing to build: make's "Built target" lines say only that. What
# is built, and why a build fails, still shows.
set +e
cmake --build build-release -j"$(nproc)" --target map-explorer 2>&1 |
  grep --line-buffered -Ev '^(\[ *[0-9]+%\] )?Built target |^Consolidate compiler generated dependencies'
build_status=${PIPESTATUS[0]}
set -e
[[ $build_status -eq 0 ]] || exit "$build_status"
cd "$here"
exe=$repo/build-release/map-explorer
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here: running the built-in headless tour instead."
  exec "$exe" --tour map-explorer-tour
fi
if [[ $# -eq 0 ]]; then
  # A display that is named but cannot be opened (no server there) gets the tour too.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  set +e
  { "$exe" 2>&1 1>&3 | tee "$log" >&2; } 3>&1
  status=${PIPESTATUS[0]}
  set -e
  if [[ $status -eq 2 ]] && grep -q '^map-explorer: cannot open the display' "$log"; then
    echo "The display could not be opened: running the built-in headless tour instead."
    exec "$exe" --tour map-explorer-tour
  fi
  exit "$status"
fi
exec "$exe" "$@"
