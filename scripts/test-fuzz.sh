#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, MAPX_FUZZ=ON, in build-fuzz/) and runs each one
# over its seed corpus fuzz/corpus/NAME/ for a bounded time: one process a target, as
# many targets at once as there are cores.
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
jobs=$(nproc)

# -O1 with line tables: quick to build, and the reports name the lines.
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DMAPX_FUZZ=ON -DMAPX_TESTS=OFF -DMAPX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${names[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
run_one() {
  local name=$1 found="$build/fuzz/found/$1" extra=()
  mkdir -p "$found"
  # Call sequences and input records are worth their length from the start.
  [[ $name == gfx || $name == record ]] && extra=(-len_control=0 -max_len=512)
  # New inputs go into the first folder; -timeout makes a hang a finding.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$build/fuzz/" "$found" "fuzz/corpus/$name" >"$build/fuzz/$name.log" 2>&1
}
declare -A pids
for name in "${names[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
  echo "fuzz_$name: $seconds s over fuzz/corpus/$name"
  run_one "$name" &
  pids[$name]=$!
done
failed=0
for name in "${names[@]}"; do
  if wait "${pids[$name]}"; then
    units=$(grep -E '^stat::number_of_executed_units' "$build/fuzz/$name.log" | cut -d: -f4 | tr -d ' ')
    echo "fuzz_$name: $units inputs ($((units / seconds)) a second), no fault"
  else
    tail -n 60 "$build/fuzz/$name.log" >&2
    echo "fuzz_$name found a fault: the input is in $build/fuzz/ (see fuzz/README.md)" >&2
    failed=1
  fi
done
exit "$failed"
