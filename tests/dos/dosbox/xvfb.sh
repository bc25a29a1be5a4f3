# Sourced by the DOS checks that show DOSBox in a window: an Xvfb of the script's own,
# on a display number the server picks itself and names on its -displayfd pipe (as the
# window tests' servers do), so that two checks at once never share a display.
# start_xvfb LOG sets `xvfb` (the server's process) and `display` (":N"), or fails,
# saying why, when the server did not start within 30 seconds.
start_xvfb() {
  local log=$1 named="$1.display" number=""
  rm -f "$named"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$named" >"$log" 2>&1 &
  xvfb=$!
  for _ in $(seq 300); do
    # The number and a newline once the server takes connections.
    if [[ -s "$named" && "$(tail -c 1 "$named" | od -An -c | tr -d ' ')" == '\n' ]]; then
      number="$(tr -dc '0-9' <"$named")"
      break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$number" ]]; then
    echo "$(basename "$0"): Xvfb did not start; its log:" >&2
    sed 's/^/  | /' "$log" >&2
    return 1
  fi
  display=":$number"
  # And a client gets through to it (DOSBox once could not, on a display just named).
  for _ in $(seq 100); do
    DISPLAY="$display" timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  echo "$(basename "$0"): no client gets through to Xvfb on $display; its log:" >&2
  sed 's/^/  | /' "$log" >&2
  return 1
}
