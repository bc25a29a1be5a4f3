#!/usr/bin/env bash
# PLOTBNCH.COM in DOSBox at full speed (cycles=max, the default core) on the vgaonly
# machine, in a window on an Xvfb display of its own as the explorer's check runs it;
# prints the program's line (points a second by the BIOS tick count).
# Usage: plotbnch_run.sh PLOTBNCH.COM OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
com="$(realpath "$1")"; out="$(realpath -m "$2")"
rm -rf "$out"
mkdir -p "$out"
cp "$com" "$out/PLOTBNCH.COM"

xvfb=""
source "$here/dosbox/xvfb.sh"
# Nothing outlives this script: DOSBox is ended by its own process id (run.sh records it).
export MAPX_DOSBOX_PIDFILE="$out/dosbox.pid"
cleanup() {
  local pid
  pid="$(cat "$MAPX_DOSBOX_PIDFILE" 2>/dev/null || true)"
  if [[ "$pid" =~ ^[0-9]+$ && "$(cat "/proc/$pid/comm" 2>/dev/null)" == dosbox ]]; then
    kill "$pid" 2>/dev/null || true
  fi
  [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' INT TERM
start_xvfb "$out/xvfb.log"

# In the background, so that a signal to this script is taken at once.
DISPLAY="$display" SDL_VIDEODRIVER=x11 MAPX_DOSBOX_CPU=max \
  "$here/dosbox/run.sh" vgaonly "$out" "PLOTBNCH > BENCH.TXT" 60 &
wait $!
# The program's line, without the escape sequences the console driver wrote around it.
grep -a -o 'PLOTBNCH: .* points a second' "$out/BENCH.TXT"
