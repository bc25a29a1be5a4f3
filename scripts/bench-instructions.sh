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
#
# What the counts guard, single instructions the plotting path was shaped for (a change
# to any of these shows here as a point's count):
# - the world cursor (gfx/float_view.h, move_flt_cursor): each world coordinate stored
#   beside its own conversion; stored together, the two were packed into one register
#   for a 16-byte store, two instructions more a point;
# - the conversion to the device (_flt_to_int): copysign's +-0.5 and two compare-selects
#   before one truncating conversion, instead of a branch on the sign, a trunc and two
#   range tests;
# - the marker test (FloatPlotter::is_marker): one compare of the double against a bound
#   below which both markers lie, instead of two compares of 64-bit patterns;
# - the viewport test (FloatPlotter's Spans): one unsigned compare per axis;
# - the argument words of a double (gfx/gfx.h, pack_words): one copy, a plain store;
# - the loop's stop test (explorer/plot.cpp, points): the buttons and the two moves
#   ORed into one test.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
filter="${1:-.}"
short=100000
long=200000

command -v valgrind >/dev/null || { echo "bench-instructions: valgrind is needed" >&2; exit 1; }
source scripts/bench-binary.sh

work="$(mktemp -d "${TMPDIR:-/tmp}/bench-instructions.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted for one benchmark at one length (each
# instruction's count kept in the output file too).
count() {
  local name="$1" points="$2" out="$work/${1//\//_}.$2.out"
  valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$out" "$bench" \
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
# poll counters), which cannot be forwarded from the stores. Every instruction of the
# benchmark's own program that runs once or more a point is looked at: a wide load of
# memory among them is shown, to be looked at (it stalls when what it loads was just
# stored in narrower parts).
#
# The self count of each instruction of the program, from a callgrind file written with
# --dump-instr=yes: positions "instr line", each relative ("+n", "-n"), the same ("*")
# or absolute; the line after a "calls=" line holds the call's inclusive cost; an
# object's name is given once, where its number first appears.
instruction_counts() {
  awk -v prog="$(basename "$bench")" '
    function num(t,   v, i) {  # decimal, or hexadecimal with 0x
      if (t !~ /^0x/) return t + 0
      v = 0
      for (i = 3; i <= length(t); ++i) v = v * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1
      return v
    }
    function pos(tok, prev) {
      if (tok == "*") return prev
      if (tok ~ /^\+/) return prev + num(substr(tok, 2))
      if (tok ~ /^-/) return prev - num(substr(tok, 2))
      return num(tok)
    }
    /^c?ob=/ {  # a called object names it too, the first time
      id = $1; sub(/^c?ob=/, "", id)
      if (NF > 1) { name = $2; sub(/.*\//, "", name); obj[id] = name }
      if ($0 ~ /^ob=/) mine = (obj[id] == prog)
      next
    }
    /^calls=/ { call = 1; next }
    /^[0-9+*-]/ {
      addr = pos($1, addr)
      if (call) { call = 0; next }
      if (mine && NF >= 3) n[addr] += $3
      next
    }
    END { for (a in n) printf "%x %d\n", a, n[a] }' "$1"
}
if command -v objdump >/dev/null; then
  wide=""
  objdump -d --no-show-raw-insn -C "$bench" >"$work/dis" 2>/dev/null
  for c in henon_mode12h henon_mode4 kam_mode12h kam_mode4; do
    [[ "$c" =~ $filter ]] || continue
    instruction_counts "$work/BM_points_$c.$short.out" >"$work/short.counts"
    instruction_counts "$work/BM_points_$c.$long.out" >"$work/long.counts"
    wide+="$(awk -v n=$((long - short)) '
      FILENAME ~ /short/ { a[$1] = $2; next }
      FILENAME ~ /long/ { if (($2 - a[$1]) / n >= 0.5) hot[$1] = 1; next }
      {
        addr = $1; sub(/:$/, "", addr)
        if (addr in hot && $0 ~ /(movdq[au]|movup[sd]|movap[sd]|padd[bwdq]|punpck[a-z]*|unpck[a-z]*)[[:space:]]+-?(0x[0-9a-f]+)?\(%/)
          print "  '"$c"': " $0
      }' "$work/short.counts" "$work/long.counts" "$work/dis")"$'\n'
  done
  wide="$(grep . <<<"$wide" || true)"
  if [[ -n "$wide" ]]; then
    echo "wide loads of memory run each point: a stall when what one loads was just stored"
    echo "in narrower parts (x and y, counters); harmless of data stored long before or"
    echo "stored as wide:"
    echo "$wide"
  else
    echo "wide loads of memory run each point: none"
  fi
fi
