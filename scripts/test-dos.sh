#!/usr/bin/env bash
# The DOS checks: builds MAPEXP.COM, DRAWCHK.COM and PLOTBNCH.COM, runs the drawing
# check in DOSBox on its vgaonly, ega, cga and hercules machines, and holds the results
# against the virtual PC (build/tests/test_dos); then drives MAPEXP.COM in DOSBox under
# Xvfb and compares its screen with the virtual PC's after the same input
# (tests/dos/explorer_run.sh); last, PLOTBNCH.COM's points a second in DOSBox beside
# the virtual PC's.
# Installs dosbox, Xvfb and xdotool when missing. Every DOSBox run has a time limit.
# The CMake build directory is build/ (or $MAPX_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${MAPX_BUILD_DIR:-build}")"

scripts/setup-deps.sh --dos

scripts/build-dos.sh "$build/dos"
cmake -S . -B "$build" -DMAPX_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_dos map-explorer

# The drawing check on the four machine types at once; each one's result is waited
# for, and every failed one named (run.sh shows the end of its DOSBox log).
runs="$build/dos/runs"
rm -rf "$runs"
machines=(vgaonly ega cga hercules)
pids=()
for machine in "${machines[@]}"; do
  mkdir -p "$runs/$machine"
  cp "$build/dos/DRAWCHK.COM" "$runs/$machine/"
  tests/dos/dosbox/run.sh "$machine" "$runs/$machine" DRAWCHK 120 &
  pids+=($!)
done
failed=()
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  [[ $status -eq 0 ]] || failed+=("${machines[$i]} (status $status)")
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "test-dos: DRAWCHK failed in DOSBox on the machine types: ${failed[*]}" >&2
  exit 1
fi

# The explorer end to end, in DOSBox and on the virtual PC.
timeout --kill-after=10 240 tests/dos/explorer_run.sh "$build/dos/MAPEXP.COM" "$build/map-explorer" "$build/dos/explorer"

MAPX_DOSBOX_RUNS="$runs" MAPX_DOSBOX_EXPLORER="$build/dos/explorer" "$build/tests/test_dos"

# The plotting loop's speed in DOSBox and on the virtual PC, the same cycles: printed,
# not asserted (the machines vary).
dosbox_line="$(timeout --kill-after=10 90 tests/dos/plotbnch_run.sh "$build/dos/PLOTBNCH.COM" "$build/dos/plotbnch")"
virtual_line="$("$build/tests/test_dos" --gtest_filter='PlotBench.*' | grep -o 'PLOTBNCH on the virtual PC: .*')"
echo "test-dos: DOSBox $dosbox_line"
echo "test-dos: $virtual_line"
awk -v d="$dosbox_line" -v v="$virtual_line" 'BEGIN {
  n = split(d, a, " "); m = split(v, b, " ")
  if (a[n - 3] > 0) printf "test-dos: the virtual PC plots %.0f times the points a second of DOSBox\n", b[m - 3] / a[n - 3]
}'
