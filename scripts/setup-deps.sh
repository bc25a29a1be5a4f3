#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
# Usage: scripts/setup-deps.sh [--tests] [--dos] [--wasm] [--web] [--fuzz]
#   --tests  also what the test suites need (GoogleTest, Google Benchmark, a virtual X
#            server, xdotool and a small window manager for the window tests)
#   --dos    also what the DOS build and its checks need (32-bit headers, nasm, DOSBox)
#   --wasm   also what the WebAssembly build of the test suites needs (emscripten, node,
#            GoogleTest's sources)
#   --web    also what the page needs: emscripten, node and npm, python3 to serve it,
#            Chromium for its tests
#   --fuzz   also what the fuzz targets need (clang and its libFuzzer and sanitizer run-times)
set -euo pipefail

packages=(cmake g++ make pkg-config zlib1g-dev libpng-dev libsdl2-dev console-setup-linux)
for flag in "$@"; do
  case "$flag" in
    --tests) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool openbox) ;;
    --dos) packages+=(g++-multilib nasm binutils dosbox xvfb xauth xdotool) ;;
    --wasm)
      packages+=(emscripten googletest)
      command -v node >/dev/null || packages+=(nodejs) ;;
    --web)
      packages+=(emscripten python3 chromium)
      # node with its npm: any installed node will do, else Debian's.
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "setup-deps: unknown option $flag" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
