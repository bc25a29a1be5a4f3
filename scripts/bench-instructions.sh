#!/usr/bin/env bash
# Instructions per point of the plotting loop and of its baseline (bench/explorer_bench.cpp),
# counted by callgrind: each is run at two lengths, and the difference of the counts over
# the difference of the points is the cost of one point, start and end taken out. The
# counts do not depend on the machine's load, so a change that adds instructions shows
# here when the timed benchmarks are too noisy to tell.
#
# Usage: scripts/bench-instructions.sh [filter]
#   filter: an extended regular expression picking the cases by name (henon_mode12h,
#   henon_mode4, kam_mode12h, kam_mode4); all four by default.
# Builds mapx_bench in build/ (or $MAPX_BUILD_DIR) when missing; $MAPX_BENCH_BIN names
# another mapx_bench to count (an earlier build, to compare). Needs valgrind.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build="$(realpath -m "${MAPX_BUILD_DIR:-build}")"
filter="${1:-.}"
short=100000
long=200000

command -v valgrind >/dev/null || { echo "bench-instructions: valgrind is needed" >&2; exit 1; }
bench="${MAPX_BENCH_BIN:-$build/bench/mapx_bench}"
if [[ ! -x "$bench" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPX_BENCH=ON >/dev/null
  cmake --build "$build" -j6 --target mapx_bench
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/bench-instructions.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted for one benchmark at one length.
count() {
  local name="$1" points="$2" out="$work/${1//\//_}.$2.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" \
    --benchmark_filter="^$name/$points/" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; echo "bench-instructions: $name/$points failed" >&2; exit 1; }
  grep -q "^$name/$points/" "$work/log" ||
    { echo "bench-instructions: no benchmark $name/$points" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

per_point() {
  local a b
  a="$(count "$1" "$short")"
  b="$(count "$1" "$long")"
  awk -v a="$a" -v b="$b" -v n=$((long - short)) 'BEGIN { printf "%.1f", (b - a) / n }'
}

printf '%-14s %12s %12s %10s\n' case loop baseline loop/base
for c in henon_mode12h henon_mode4 kam_mode12h kam_mode4; do
  [[ "$c" =~ $filter ]] || continue
  loop="$(per_point "BM_points/$c")"
  base="$(per_point "BM_points/base_$c")"
  ratio="$(awk -v l="$loop" -v b="$base" 'BEGIN { printf "%.2f", b / l }')"
  printf '%-14s %12s %12s %10s\n' "$c" "$loop" "$base" "$ratio"
done
echo "(instructions per point; loop/base: the baseline's count over the loop's, as the"
echo " timed benchmark's loop_over_base is the loop's speed over the baseline's)"

# A stall costs time, not instructions: the one the compiler can build into the loop is
# a 16-byte load of what was just stored as two 8-byte halves (the map's x and y, the
# poll counters), which cannot be forwarded from the stores. The plotting loop (pset,
# the map call, key test and mouse poll, all inlined into iterate) built by GCC has no
# 16-byte load of memory; one that appears is shown here, to be looked at (clang loads
# the view's two scales as one, stored long before: no stall).
if command -v objdump >/dev/null; then
  wide="$(objdump -d --no-show-raw-insn -C "$bench" |
    awk '/<explorer::iterate\(void \(\*\)\(double\*, double\*\)\)>:/,/^$/' |
    grep -E '(movdq[au]|movup[sd]|movap[sd]|vmovdq[au]|vmovup[sd]|vmovap[sd]|padd[bwdq]|punpck[a-z]*|unpck[a-z]*)[[:space:]]+-?(0x[0-9a-f]+)?\(%' || true)"
  if [[ -n "$wide" ]]; then
    echo "wide loads of memory in explorer::iterate: a stall when what one loads was just"
    echo "stored in narrower parts (x and y, counters); harmless of data stored long before:"
    echo "$wide"
  else
    echo "wide loads of memory in explorer::iterate: none"
  fi
fi
