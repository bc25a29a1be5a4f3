#!/usr/bin/env bash
# Builds the explorer's web page (WebAssembly) and serves it on this machine: installs
# what is missing, builds into build-web/ (the static folder is build-web/site; its
# gallery's pictures and icons are drawn by the native build/map-explorer and icon_crop,
# brought up to date first), and serves it with python3's static server until stopped.
# Usage: scripts/web.sh [--port N] [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
serve=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --port) port="${2:?--port wants a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n 2,6p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ "$port" =~ ^[0-9]+$ ]] && (( port >= 1 && port <= 65535 )) || { echo "web.sh: --port wants 1 to 65535, not '$port'" >&2; exit 2; }

scripts/setup-deps.sh --web
# The page's deflate (and the tests' browser driver), pinned in web/package-lock.json.
[[ -d web/node_modules/pako && -d web/node_modules/puppeteer-core && -d web/node_modules/axe-core ]] ||
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
# The gallery's pictures are what the current program draws: the native one is brought
# up to date first (a build of its own when there is none yet).
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target map-explorer icon_crop
# Debian's emscripten finds its node modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMAPX_TESTS=OFF \
  -DMAPX_NATIVE="$PWD/build/map-explorer" -DMAPX_ICON_CROP="$PWD/build/host/icon_crop" >/dev/null
cmake --build build-web -j"$(nproc)" --target site
echo "The page is in build-web/site ($(du -sh build-web/site | cut -f1))."
(( serve )) || exit 0
echo "Serving it at http://127.0.0.1:$port/ (Ctrl+C stops)"
cd build-web/site
exec python3 -m http.server "$port" --bind 127.0.0.1
