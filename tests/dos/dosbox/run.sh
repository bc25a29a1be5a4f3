#!/usr/bin/env bash
# Runs one DOS program in DOSBox, headless, and records its exit status.
# Usage: run.sh MACHINE DIR COMMAND [SECONDS]
#   MACHINE  DOSBox machine type (vgaonly, ega, cga, hercules)
#   DIR      the folder mounted as C: (holds the program; what it writes lands there)
#   COMMAND  the DOS command line, run from C:\
#   SECONDS  time limit of the whole run (default 60)
# Afterwards DIR/RC.TXT holds the program's ERRORLEVEL (DOSBox's own exit status is
# always 0) and DIR/DOSBOX.LOG what DOSBox said. Exit status: that ERRORLEVEL, or 124
# when the time ran out, or 125 when no status was recorded; in each of these cases but
# ERRORLEVEL 0 the machine type and the end of DOSBox's log go to standard error. With MAPX_DOSBOX_PIDFILE
# set, DOSBox's own process id is written to that file as it starts. MAPX_DOSBOX_CPU=max
# runs the emulated processor as fast as it goes (cycles=max, the default core) instead
# of the fixed pace of the checks.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
machine="$1"; dir="$(realpath "$2")"; command="$3"; limit="${4:-60}"

rm -f "$dir/RC.TXT" "$dir/rc.txt"
cpu=()
[[ "${MAPX_DOSBOX_CPU:-}" == max ]] && cpu=(-e 's/^core=.*/core=auto/' -e 's/^cycles=.*/cycles=max/')
sed -e "s/@MACHINE@/$machine/" "${cpu[@]}" "$here/dosbox.conf" > "$dir/DOSBOX.CNF"
{
  printf '@echo off\r\n%s\r\n' "$command"
  for ((n = 255; n >= 1; n--)); do printf 'if errorlevel %d goto l%d\r\n' "$n" "$n"; done
  printf 'echo 0 > RC.TXT\r\ngoto done\r\n'
  for ((n = 255; n >= 1; n--)); do printf ':l%d\r\necho %d > RC.TXT\r\ngoto done\r\n' "$n" "$n"; done
  printf ':done\r\n'
} > "$dir/RUN.BAT"

status=0
# DOSBox takes over the process that records its id, so the id is DOSBox's own.
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" timeout --kill-after=5 "$limit" \
  bash -c '[[ -z "${MAPX_DOSBOX_PIDFILE:-}" ]] || echo $$ > "$MAPX_DOSBOX_PIDFILE"; exec "$@"' \
  dosbox dosbox -conf "$dir/DOSBOX.CNF" -c "mount c \"$dir\"" -c "c:" -c "call RUN.BAT" -c exit \
  > "$dir/DOSBOX.LOG" 2>&1 || status=$?
# What DOSBox said, for a run that went wrong: the log is in a folder that a CI machine
# does not keep.
show_log() {
  echo "run.sh: the last lines of DOSBox's log ($dir/DOSBOX.LOG) on the $machine machine:"
  tail -n 30 "$dir/DOSBOX.LOG" | sed 's/^/  | /'
}
if [[ $status -eq 124 || $status -eq 137 ]]; then
  { echo "run.sh: $command on the $machine machine did not end within $limit s"; show_log; } >&2
  exit 124
fi
if [[ ! -f "$dir/RC.TXT" ]]; then
  { echo "run.sh: $command on the $machine machine recorded no status (DOSBox's status $status)"; show_log; } >&2
  exit 125
fi
rc="$(tr -dc '0-9' < "$dir/RC.TXT")"
if [[ "$rc" != 0 ]]; then
  { echo "run.sh: $command on the $machine machine ended with ERRORLEVEL $rc"; show_log; } >&2
fi
exit "$rc"
