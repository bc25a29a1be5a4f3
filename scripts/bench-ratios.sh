#!/usr/bin/env bash
# The plotting loop's speed against its baseline (bench/explorer_bench.cpp, BM_iterate):
# each case is one benchmark run of interleaved rounds on one pinned core, the loop and
# the baseline over the same 20 million points each round; printed are the median of
# the rounds' ratios and their spread, and the median speeds.
#
# Usage: scripts/bench-ratios.sh [filter]
#   filter: a regular expression picking the cases (henon_mode12h, henon_mode4,
#   kam_mode12h, kam_mode4); all four by default.
# The core is the last one the machine has, or $MAPX_BENCH_CPU. Builds mapx_bench in
# build/ (or $MAPX_BUILD_DIR) when missing; $MAPX_BENCH_BIN names another mapx_bench.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
filter="${1:-.}"
cpu="${MAPX_BENCH_CPU:-$(($(nproc) - 1))}"

command -v taskset >/dev/null || { echo "bench-ratios: taskset (util-linux) is needed" >&2; exit 1; }
source scripts/bench-binary.sh

out="$(mktemp "${TMPDIR:-/tmp}/bench-ratios.XXXXXX")"
trap 'rm -f "$out"' EXIT
taskset -c "$cpu" "$bench" --benchmark_filter="^BM_iterate_.*($filter)" \
  --benchmark_format=json --benchmark_out_format=json --benchmark_out="$out" >/dev/null
python3 - "$out" "$cpu" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
if not runs:
    sys.exit("bench-ratios: no case matched")
print(f"{'case':<16} {'loop/base':>9} {'min':>7} {'max':>7} {'loop Mpt/s':>11} {'base Mpt/s':>11}")
for r in runs:
    name = r["name"].split("/")[0].removeprefix("BM_iterate_")
    print(f"{name:<16} {r['loop_over_base']:>9.3f} {r['loop_over_base_min']:>7.3f} "
          f"{r['loop_over_base_max']:>7.3f} {r['loop_points_per_s'] / 1e6:>11.1f} "
          f"{r['base_points_per_s'] / 1e6:>11.1f}")
print(f"(core {sys.argv[2]}; {runs[0]['iterations']} rounds of 20 million points each; "
      "loop/base: the median of the rounds' ratios of the speeds)")
EOF
