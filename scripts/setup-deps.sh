#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing:
# one line says which; apt's own output goes to a log file, whose last lines (and path)
# are shown on failure.
# Only the missing packages are installed, without recommended ones; nothing else is
# upgraded beyond what they need.
# Usage: scripts/setup-deps.sh [--tests] [--dos] [--wasm] [--web] [--fuzz] [--package]
#   --tests    also what the test suites need (GoogleTest, Google Benchmark, a virtual X
#              server, xdotool, xprop and xwininfo and a small window manager for the
#              window tests, MPFR as the sine's and cosine's reference)
#   --dos      also what the DOS build, its archive and its checks need (32-bit headers,
#              nasm, zip, DOSBox)
#   --wasm     also what the WebAssembly build of the test suites needs (emscripten, node,
#              GoogleTest's sources)
#   --web      also what the page needs: emscripten, node and npm, python3 to serve it,
#              Chromium for its tests
#   --fuzz     also what the fuzz targets need (clang and its libFuzzer and sanitizer
#              run-times, MPFR)
#   --package  also what the Debian package and its install check need (dpkg-dev and
#              file for cpack, groff for the manual page, desktop-file-utils, unzip,
#              lintian)
set -euo pipefail

packages=(cmake g++ make pkg-config zlib1g-dev libpng-dev libsdl2-dev console-setup-linux)
for flag in "$@"; do
  case "$flag" in
    --tests) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool openbox x11-utils libmpfr-dev) ;;
    --dos) packages+=(g++-multilib nasm binutils zip dosbox xvfb xauth xdotool) ;;
    --wasm)
      packages+=(emscripten googletest)
      command -v node >/dev/null || packages+=(nodejs) ;;
    --web)
      packages+=(emscripten python3 chromium)
      # node with its npm: any installed node will do, else Debian's.
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev libmpfr-dev) ;;
    --package) packages+=(dpkg-dev file groff-base desktop-file-utils unzip lintian) ;;
    *) echo "setup-deps: unknown option $flag" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
# A flag's list may repeat another's package.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

echo "Installing Debian packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
log="$(mktemp "${TMPDIR:-/tmp}/map-explorer-setup-deps.XXXXXX.log")"
# Another apt at work (an unattended upgrade, a second run) is waited for, not an error.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600)
if ! { $sudo "${apt[@]}" update && $sudo "${apt[@]}" install --no-install-recommends --no-upgrade "${missing[@]}"; } >"$log" 2>&1; then
  # The log's end says why, also where the log itself is not kept (a CI machine).
  {
    echo "setup-deps: installing ${missing[*]} failed; the last lines of apt's output ($log):"
    tail -n 30 "$log" | sed 's/^/  | /'
  } >&2
  exit 1
fi
rm -f "$log"
