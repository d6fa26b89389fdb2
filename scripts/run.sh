#!/usr/bin/env bash
# Builds the app and starts it. With a display it opens a window; without one
# (no WAYLAND_DISPLAY, no DISPLAY) it serves the app to a web browser through
# GTK's Broadway backend and prints the address to open.
#
#   ./scripts/run.sh [APP ARGUMENTS...]
#
#   VANTELO_BROADWAY_PORT=8080        web port (1 to 65535); by default the first free one from 8080
#   VANTELO_BROADWAY_ADDRESS=0.0.0.0  serve beyond this machine (default 127.0.0.1;
#                                     Broadway has no login, anyone who reaches it can use the app)
#
# Each run served to a browser is an app of its own, on its own display and
# port, beside any other that runs.
set -euo pipefail
cd "$(dirname "$0")/.."

served=true
if [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${DISPLAY:-}" ]; then
  served=false
fi

# A wrong port is said before the long install and build.
requested_port=""
if $served && [ -n "${VANTELO_BROADWAY_PORT:-}" ]; then
  if ! [[ $VANTELO_BROADWAY_PORT =~ ^[0-9]{1,5}$ ]] || [ $((10#$VANTELO_BROADWAY_PORT)) -lt 1 ] ||
    [ $((10#$VANTELO_BROADWAY_PORT)) -gt 65535 ]; then
    echo "run.sh: VANTELO_BROADWAY_PORT must be a port number from 1 to 65535, not \"$VANTELO_BROADWAY_PORT\"" >&2
    exit 1
  fi
  requested_port=$((10#$VANTELO_BROADWAY_PORT))
fi

./scripts/install-deps.sh
# The same build folder and type as scripts/test.sh, so the two share their work.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vantelo
app=build/app/vantelo

if ! $served; then
  exec "$app" "$@"
fi

address=${VANTELO_BROADWAY_ADDRESS:-127.0.0.1}
socket_dir=${XDG_RUNTIME_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}

# gtk4-broadwayd takes over the socket of a display that is in use, so a
# display counts as taken while its socket has a listener.
display_in_use() {
  grep -q " $socket_dir/broadway$(($1 + 1)).socket\$" /proc/net/unix
}

# Any listener on the port, whatever its address; read from /proc so that no
# probe connection lands in the daemon's log.
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v port=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

display=""
for n in $(seq 1 99); do
  if ! display_in_use "$n"; then display=$n; break; fi
done
if [ -z "$display" ]; then
  echo "run.sh: every Broadway display from :1 to :99 is in use" >&2
  exit 1
fi

if [ -n "$requested_port" ]; then
  port=$requested_port
  if port_in_use "$port"; then
    echo "run.sh: port $port is in use; choose another with VANTELO_BROADWAY_PORT" >&2
    exit 1
  fi
else
  port=8080
  while port_in_use "$port"; do
    port=$((port + 1))
    if [ "$port" -gt 8180 ]; then
      echo "run.sh: no free port from 8080 to 8180; choose one with VANTELO_BROADWAY_PORT" >&2
      exit 1
    fi
  done
fi

gtk4-broadwayd --address "$address" --port "$port" ":$display" >/dev/null &
broadwayd=$!
trap 'kill "$broadwayd" 2>/dev/null; wait "$broadwayd" 2>/dev/null || true' EXIT

for _ in $(seq 50); do
  port_in_use "$port" && break
  if ! kill -0 "$broadwayd" 2>/dev/null; then
    echo "run.sh: gtk4-broadwayd could not start on port $port" >&2
    exit 1
  fi
  sleep 0.1
done

host=$address
[ "$host" = "0.0.0.0" ] && host=$(hostname)
echo "No display: the app is served to a web browser. Open http://$host:$port/ (Ctrl+C quits)."
status=0
# Its own instance: a launch that handed over to an app already running (on
# another display) would leave this address with nothing behind it.
GDK_BACKEND=broadway BROADWAY_DISPLAY=":$display" VANTELO_SEPARATE_INSTANCE=1 "$app" "$@" || status=$?
exit "$status"
