#!/usr/bin/env bash
# Builds the DOS programs on a Debian machine: installs the compiler pieces when they
# are missing (g++ with its 32-bit headers, nasm, binutils, make), then leaves
# MAPEXP.COM (the explorer) and the drawing check in build/dos/ (or in $1).
# Usage: scripts/build-dos.sh [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/dos}")"

packages=(g++ g++-multilib nasm binutils make)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -ne 0 ]]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "build-dos: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    sudo=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

make -s -C dos OUT="$out" -j"$(nproc)" all
