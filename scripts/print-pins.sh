#!/usr/bin/env bash
# Prints the pinned digests of the pinned tests as the code in the build folder now makes
# them, in the form their tables write them, to paste over the old ones: for a change
# that is meant to change what those tests see (a new map changes every menu). Whatever
# it prints, check first that nothing else changed: a pin that moves without a reason is
# the fault the pinned tests are there to find.
# Usage: scripts/print-pins.sh [BUILD_DIR]   (default: build; built first)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
[[ -f "$dir/CMakeCache.txt" ]] || { echo "print-pins.sh: $dir is no configured build folder" >&2; exit 2; }
cmake --build "$dir" --target test_explorer test_virtual >/dev/null
pins="$(mktemp)"
trap 'rm -f "$pins"' EXIT
# The tests fail where a pin moved: their status is not this script's.
MAPX_PRINT_PINS="$pins" "$dir/tests/test_explorer" --gtest_filter='Explorer/PinnedSession.*' >/dev/null 2>&1 || true
MAPX_PRINT_PINS="$pins" "$dir/tests/test_virtual" --gtest_filter='PinnedSequences.*' >/dev/null 2>&1 || true
[[ -s "$pins" ]] || { echo "print-pins.sh: the pinned tests printed nothing" >&2; exit 1; }
cat "$pins"
