#!/usr/bin/env bash
# The explorer end to end in DOSBox: under Xvfb, xdotool drives MAPEXP.COM on the
# vgaonly machine through the menu, a Henon parameter, a click that sets a new
# starting point, a zoom, and ESC twice, saving two screenshots (DOSBox's Ctrl+F5);
# the virtual PC runs the same input from tests/dos/explorer.script. The Henon map
# with a = 1.03 settles on a cycle of 16 points within a few hundred iterations, so
# that both pictures are the same however many points either machine has plotted by
# then. build/tests/test_dos compares them (MAPX_DOSBOX_EXPLORER).
# Usage: explorer_run.sh MAPEXP.COM map-explorer OUT_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
com="$(realpath "$1")"; explorer="$(realpath "$2")"; out="$(realpath -m "$3")"
rm -rf "$out"
mkdir -p "$out/dosbox"
cp "$com" "$out/dosbox/MAPEXP.COM"

# The virtual PC's run: same keys, clicks and shots, timed in input polls.
(cd "$out" && timeout 120 "$explorer" --adapter vga --ansi --headless "$here/explorer.script" \
   --transcript virtual.txt; echo $? > virtual.rc)

# A display of our own; nothing outlives this script: DOSBox is ended by its own
# process id (run.sh records it), and it has its own time limit besides.
xvfb=""
source "$here/dosbox/xvfb.sh"
dosbox_job=""
export MAPX_DOSBOX_PIDFILE="$out/dosbox.pid"
cleanup() {
  if [[ -n "$dosbox_job" ]]; then
    local pid
    pid="$(cat "$MAPX_DOSBOX_PIDFILE" 2>/dev/null || true)"
    if [[ "$pid" =~ ^[0-9]+$ && "$(cat "/proc/$pid/comm" 2>/dev/null)" == dosbox ]]; then
      kill "$pid" 2>/dev/null || true
    fi
    kill "$dosbox_job" 2>/dev/null || true
  fi
  [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' INT TERM
start_xvfb "$out/xvfb.log"
export DISPLAY="$display"

(cd "$out/dosbox" && SDL_VIDEODRIVER=x11 "$here/dosbox/run.sh" vgaonly . MAPEXP 90 \
   > run.log 2>&1; echo $? > dosbox.rc) &
dosbox_job=$!
window="$(timeout 20 xdotool search --sync --name DOSBox | head -1)"
[[ -n "$window" ]] || { echo "explorer_run: no DOSBox window" >&2; exit 1; }

# Keys go where the pointer is (no window manager). Each step leaves DOSBox time to
# take it; presses last long enough for a polling loop to see the button down.
point() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.6; }
click() {
  point "$1" "$2"
  xdotool mousedown 1; sleep 0.4; xdotool mouseup 1; sleep 0.8
}
key() { xdotool key "$@"; sleep 0.6; }
shot() { key ctrl+F5; sleep 0.8; }

# Where the pointer ends, for the comparison (the mouse cursor is shown there).
corner_x=538 corner_y=333
echo "$corner_x $corner_y" > "$out/pointer"

point 5 5
sleep 3            # DOSBox starts, the explorer shows its menu
key 3
xdotool type --delay 120 "1.03"; key Return
key Return         # b stays 0.3
key space
sleep 3            # plotting from (0, 0)
click 150 140      # a new starting point
sleep 3
shot
key z
click 512 309      # centre of the zoom box
point "$corner_x" "$corner_y"   # its corner
click "$corner_x" "$corner_y"   # done
sleep 3
shot
key Escape         # back to the menu
key Escape         # and out

for _ in $(seq 200); do [[ -f "$out/dosbox/dosbox.rc" ]] && break; sleep 0.1; done
wait "$dosbox_job" || true
dosbox_job=""
n=1
for f in "$out"/dosbox/capture/*.png; do
  [[ -f "$f" ]] && cp "$f" "$out/dosbox-$n.png" && n=$((n + 1))
done
cp "$out/dosbox/RC.TXT" "$out/dosbox.status" 2>/dev/null || true
# A DOSBox run that went wrong says so here, with what run.sh said (the machine type
# and the end of DOSBox's log); the comparison that follows names the difference.
rc="$(cat "$out/dosbox/dosbox.rc" 2>/dev/null || echo none)"
if [[ "$rc" != 0 ]]; then
  echo "explorer_run: MAPEXP on the vgaonly machine: run.sh's status $rc" >&2
  sed 's/^/  | /' "$out/dosbox/run.log" >&2 2>/dev/null || true
  exit 1
fi
[[ $n -eq 3 ]] || { echo "explorer_run: DOSBox saved $((n - 1)) screenshots, not 2" >&2; exit 1; }
