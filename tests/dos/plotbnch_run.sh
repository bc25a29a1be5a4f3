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

display=""
for n in $(seq 141 190); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  display=":$n"
  break
done
[[ -n "$display" ]] || { echo "plotbnch_run: no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
# Nothing outlives this script: DOSBox is ended by its own process id (run.sh records it).
export MAPX_DOSBOX_PIDFILE="$out/dosbox.pid"
cleanup() {
  local pid
  pid="$(cat "$MAPX_DOSBOX_PIDFILE" 2>/dev/null || true)"
  if [[ "$pid" =~ ^[0-9]+$ && "$(cat "/proc/$pid/comm" 2>/dev/null)" == dosbox ]]; then
    kill "$pid" 2>/dev/null || true
  fi
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' INT TERM
for _ in $(seq 50); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# In the background, so that a signal to this script is taken at once.
DISPLAY="$display" SDL_VIDEODRIVER=x11 MAPX_DOSBOX_CPU=max \
  "$here/dosbox/run.sh" vgaonly "$out" "PLOTBNCH > BENCH.TXT" 60 &
wait $!
# The program's line, without the escape sequences the console driver wrote around it.
grep -a -o 'PLOTBNCH: .* points a second' "$out/BENCH.TXT"
