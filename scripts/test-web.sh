#!/usr/bin/env bash
# The web page's tests: builds the page (scripts/web.sh --build-only) and the native
# program when it is not built yet, then drives the page in headless Chromium and
# compares it with the native headless runs of the same input (tests/web/e2e.js).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh --build-only
if [[ ! -x build/map-explorer ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target map-explorer
fi
node tests/web/e2e.js build-web/site build/map-explorer
