#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, MAPX_FUZZ=ON, in build-fuzz/) and runs each one
# over its seed corpus fuzz/corpus/NAME/ for a bounded time, one process at a time.
# Usage: scripts/test-fuzz.sh [SECONDS [NAME...]]   (default: 20 seconds, every target)
# New inputs the runs find go to build-fuzz/fuzz/found/NAME/, a failing input to
# build-fuzz/fuzz/ (see fuzz/README.md); the checked-in corpus is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh --fuzz
seconds=${1:-20}
shift || true
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPX_FUZZ=ON \
  -DMAPX_TESTS=OFF -DMAPX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${names[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
for name in "${names[@]}"; do
  found="$build/fuzz/found/$name"
  mkdir -p "$found"
  echo "fuzz_$name: $seconds s over fuzz/corpus/$name"
  # New inputs go into the first folder; -timeout makes a hang a finding.
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/" "$found" "fuzz/corpus/$name" 2>"$build/fuzz/$name.log"; then
    tail -n 60 "$build/fuzz/$name.log" >&2
    echo "fuzz_$name found a fault: the input is in $build/fuzz/ (see fuzz/README.md)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz/$name.log" || true
done
