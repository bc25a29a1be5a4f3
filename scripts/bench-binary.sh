# Sourced by the benchmark scripts: sets `bench` to the mapx_bench to run, $MAPX_BENCH_BIN
# or the one in build/ (or $MAPX_BUILD_DIR), which it builds when missing. Run from the
# repository's top.
build="$(realpath -m "${MAPX_BUILD_DIR:-build}")"
bench="${MAPX_BENCH_BIN:-$build/bench/mapx_bench}"
if [[ ! -x "$bench" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPX_BENCH=ON >/dev/null
  cmake --build "$build" -j6 --target mapx_bench
fi
