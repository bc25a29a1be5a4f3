#!/usr/bin/env bash
# Sets everything up on a Debian machine, then builds and runs the whole test suite,
# once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# suites as WebAssembly under node, the DOS build and its checks in DOSBox, the web page
# in headless Chromium, every fuzz target for a bounded time, and installing the program
# and its package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh --tests --dos
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPX_TESTS=ON -DMAPX_BENCH=ON -DMAPX_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
# The real-window tests run on their own, after the rest: they drive a virtual X
# server with timed input and stay out of the way of the parallel load.
(cd build && ctest --output-on-failure -j"$jobs" -E '^Window\.' && ctest --output-on-failure -R '^Window\.')

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMAPX_SANITIZE=ON -DMAPX_TESTS=ON -DMAPX_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 &&
   ctest --output-on-failure -j"$jobs" -E '^Window\.' && ctest --output-on-failure -R '^Window\.')

scripts/test-wasm.sh
scripts/test-dos.sh
scripts/test-web.sh
scripts/test-fuzz.sh
scripts/test-install.sh
