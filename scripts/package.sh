#!/usr/bin/env bash
# Builds the Debian package of the program, map-explorer_VERSION-1_ARCH.deb, in
# BUILD/package/ and prints its path. BUILD is build-package/ (a release build made for
# it) or the CMake build folder given. Installs dpkg-dev and the other tools when missing.
# Install the package with: apt-get install ./build-package/package/map-explorer_*.deb
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build-package}")"

scripts/setup-deps.sh --package

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMAPX_TESTS=OFF -DMAPX_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/package"
if ! (cd "$build" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
ls "$build"/package/map-explorer_*.deb
