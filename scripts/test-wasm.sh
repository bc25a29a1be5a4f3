#!/usr/bin/env bash
# Builds the libraries' test suites (virtual PC, graphics library, explorer, and the
# host's and DOS run-time pieces that need no window or libpng) to WebAssembly with
# Debian's emscripten and runs them under node through CTest. README.md lists what is
# left out there and why; tests/CMakeLists.txt leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh --wasm
jobs=$(nproc)
# Debian's emcc loads its JavaScript parser (acorn) from the system's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# -O2: at -O3 emscripten's link-time optimizer takes three times as long for suites no faster.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DMAPX_TESTS=ON -DMAPX_BENCH=OFF -DMAPX_WEB=OFF >/dev/null  # the page has a script of its own
cmake --build build-wasm -j"$jobs"
(cd build-wasm && ctest --output-on-failure -j"$jobs")
