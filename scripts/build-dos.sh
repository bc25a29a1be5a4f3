#!/usr/bin/env bash
# Builds the DOS programs on a Debian machine: installs the compiler pieces when they
# are missing (g++ with its 32-bit headers, nasm, binutils, make), then leaves
# MAPEXP.COM (the explorer), MAPEXP.ZIP (it and a README.TXT for DOS users), the drawing
# check and the plotting benchmark in build/dos/ (or in $1).
# Usage: scripts/build-dos.sh [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/dos}")"

scripts/setup-deps.sh --dos

make -s -C dos OUT="$out" -j"$(nproc)" all
