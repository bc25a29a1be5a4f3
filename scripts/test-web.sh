#!/usr/bin/env bash
# The web page's tests: builds the page (scripts/web.sh --build-only) and the native
# program when it is not built yet, then drives the page in headless Chromium and
# compares it with the native headless runs of the same input (tests/web/e2e.js), with
# the browser's home in a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh --build-only
if [[ ! -x build/map-explorer ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target map-explorer
fi
# Chromium's home, cache, configuration and downloads in a scratch folder of this run's
# own, not in the user's.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/mapx-web-home-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
HOME="$scratch" XDG_CACHE_HOME="$scratch/.cache" XDG_CONFIG_HOME="$scratch/.config" \
  XDG_DATA_HOME="$scratch/.local/share" XDG_STATE_HOME="$scratch/.local/state" XDG_DOWNLOAD_DIR="$scratch/Downloads" \
  node tests/web/e2e.js build-web/site build/map-explorer
