#!/usr/bin/env bash
# Sets everything up on a Debian machine, then builds and runs the whole test suite,
# once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# suites as WebAssembly under node, the DOS build and its checks in DOSBox, the web page
# in headless Chromium, every fuzz target for a bounded time, and installing the program
# and its package.
#
# Every phase runs, also after one has failed (a phase whose build failed is skipped).
# Each phase writes its output to build-logs/PHASE.log; one line says when it ends, a
# failed one shows the tail of its log, and the run ends with a table of the phases
# (passed, failed or skipped, and the time each took). Exit status 0 only when every
# phase passed.
#
# The real-window tests run on their own, not beside the other tests (they drive an X
# server and would share the processor with them), but beside the next build: they
# wait for what they expect, not for fixed times, so a busy processor slows them
# without failing them.
#
# A test that lacks a tool or a window manager fails here, with its reason, instead of
# skipping (MAPX_REQUIRE_TOOLS=1; CI=true does the same). The run's home, temporary
# and download folders are in build-scratch/, so that nothing it runs writes elsewhere
# in the user's home or in /tmp, and two checkouts tested at once share none of them.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
tail_lines=60
assertion_lines=40  # of each failed assertion, at most

scratch="$PWD/build-scratch"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/tmp"
export HOME="$scratch/home" TMPDIR="$scratch/tmp"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
  XDG_STATE_HOME="$HOME/.local/state" XDG_DOWNLOAD_DIR="$HOME/Downloads"
export MAPX_REQUIRE_TOOLS=1

phases=()                 # in the order they started
declare -A result seconds # per phase: passed, failed or skipped; its time
declare -A background     # phases running in the background: their process

now() { date +%s; }
duration() {
  local s=$1
  if ((s >= 60)); then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# Runs COMMAND... as phase NAME, its output to the phase's log; the phase's status
# file says how it went.
run_logged() {
  local name=$1
  shift
  local start status
  start=$(now)
  "$@" >"$logs/$name.log" 2>&1 </dev/null
  status=$?
  echo "$status $(($(now) - start))" >"$logs/$name.status"
}

# Every failed assertion in a log, and every sanitizer's and page test's report line:
# the cause of a failure, also where only the console is kept. A GoogleTest failure
# runs from its "FILE:LINE: Failure" line to the test's result line.
failures() {
  awk -v max="$assertion_lines" '
    /: Failure$/ { block = 1; n = 0 }
    block && /^\[ +(FAILED|RUN|OK) +\]/ { block = 0; print "  |"; next }
    block { if (n++ < max) print "  | " $0; else if (n == max + 1) print "  | ..."; next }
    /runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|^SUMMARY: |^FAIL / { print "  | " $0 }
  ' "$1"
}

# Reads what a finished phase left and says so.
finish() {
  local name=$1 status time
  read -r status time <"$logs/$name.status"
  seconds[$name]=$time
  if [[ $status -eq 0 ]]; then
    result[$name]=passed
    echo "test.sh: $name passed ($(duration "$time"))"
  else
    result[$name]=failed
    echo "test.sh: $name FAILED with status $status ($(duration "$time"))"
    local causes
    causes="$(failures "$logs/$name.log")"
    if [[ -n $causes ]]; then
      echo "test.sh: the failed assertions and error reports in $logs/$name.log:"
      printf '%s\n' "$causes"
    fi
    echo "test.sh: the last lines of $logs/$name.log:"
    tail -n "$tail_lines" "$logs/$name.log" | sed 's/^/  | /'
  fi
}

# phase [--beside] NAME [--after PHASE]... -- COMMAND...: runs it unless a phase it
# needs did not pass; with --beside in the background, until `join NAME`.
phase() {
  local beside=0
  [[ $1 == --beside ]] && beside=1 && shift
  local name=$1
  shift
  local needs=()
  while [[ $1 == --after ]]; do
    needs+=("$2")
    shift 2
  done
  [[ $1 == -- ]] && shift
  phases+=("$name")
  for need in "${needs[@]}"; do
    if [[ ${result[$need]:-} != passed ]]; then
      result[$name]=skipped
      seconds[$name]=0
      echo "test.sh: $name skipped: $need did not pass"
      return
    fi
  done
  if ((beside)); then
    echo "test.sh: $name ... (beside what follows)"
    run_logged "$name" "$@" &
    background[$name]=$!
  else
    echo "test.sh: $name ..."
    run_logged "$name" "$@"
    finish "$name"
  fi
}

join() {
  local name=$1
  [[ -n ${background[$name]:-} ]] || return 0
  wait "${background[$name]}"
  unset "background[$name]"
  finish "$name"
}

configure_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPX_TESTS=ON -DMAPX_BENCH=ON -DMAPX_WERROR=ON &&
    cmake --build build -j"$jobs"
}
configure_sanitize() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMAPX_SANITIZE=ON -DMAPX_TESTS=ON -DMAPX_BENCH=OFF &&
    cmake --build build-sanitize -j"$jobs"
}
# The tests that drive a real window on an X server of their own.
window_tests='^Window\.|/WindowFaults\.'
suites() { (cd "$1" && ctest --output-on-failure -j"$jobs" -E "$window_tests"); }
windows() { (cd "$1" && ctest --output-on-failure -R "$window_tests"); }
sanitized() (
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  "$@"
)

total_start=$(now)
# Every phase installs what it needs itself; this one all that the first ones need.
phase setup -- scripts/setup-deps.sh --tests --dos
phase build -- configure_build
phase tests --after build -- suites build
phase --beside windows --after build -- windows build
phase sanitize-build -- configure_sanitize
join windows
phase sanitize-tests --after sanitize-build -- sanitized suites build-sanitize
phase --beside sanitize-windows --after sanitize-build -- sanitized windows build-sanitize
phase wasm -- scripts/test-wasm.sh
join sanitize-windows
phase dos -- scripts/test-dos.sh
phase web -- scripts/test-web.sh
phase fuzz -- scripts/test-fuzz.sh
phase install -- scripts/test-install.sh

failed=()
echo
printf 'test.sh: %-18s %-8s %7s\n' phase result time
for name in "${phases[@]}"; do
  time=-
  [[ ${result[$name]} == skipped ]] || time=$(duration "${seconds[$name]}")
  printf '         %-18s %-8s %7s\n' "$name" "${result[$name]}" "$time"
  [[ ${result[$name]} == passed ]] || failed+=("$name")
done
printf '         %-18s %-8s %7s\n' all "" "$(duration $(($(now) - total_start)))"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "test.sh: ${#failed[@]} of ${#phases[@]} phases did not pass: ${failed[*]} (logs in $logs/)"
  exit 1
fi
echo "test.sh: all ${#phases[@]} phases passed (logs in $logs/)"
