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
# Without a web map service configured (VANTELO_MAP_SERVICE_URL, or url in the
# [map-service] group of the settings file) the map is served by the loopback
# campus map service, which this script starts and stops.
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

# --- The loopback campus map service -----------------------------------------
# The sample campus's addresses are no real places, so without a configured
# web map service the app is pointed at our loopback fixture: it answers
# geocoding for the sample addresses and the campus route, and serves
# generated tiles, so nothing leaves this machine. It stops with this script.
campus_map_service_pid=""
campus_map_service_out=""

# The value of KEY in [GROUP] of the settings file, as the app reads it;
# empty when unset.
settings_file_value() {
  local file=${XDG_CONFIG_HOME:-$HOME/.config}/vantelo/settings.ini
  [ -r "$file" ] || return 0
  awk -v group="[$1]" -v key="$2" '
    /^[ \t]*\[/ { line = $0; gsub(/^[ \t]+|[ \t]+$/, "", line); in_group = (line == group); next }
    in_group && /^[ \t]*[^#]/ && index($0, "=") > 0 {
      eq = index($0, "="); k = substr($0, 1, eq - 1); v = substr($0, eq + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (k == key) value = v
    }
    END { printf "%s", value }' "$file"
}

stop_campus_map_service() {
  [ -n "$campus_map_service_pid" ] || return 0
  kill "$campus_map_service_pid" 2>/dev/null || true
  wait "$campus_map_service_pid" 2>/dev/null || true
  rm -f "$campus_map_service_out"
  campus_map_service_pid=""
}

start_campus_map_service_unless_configured() {
  if [ -n "${VANTELO_MAP_SERVICE_URL:-}" ] || [ -n "$(settings_file_value map-service url)" ]; then
    return 0
  fi
  local log
  if ! log=$(cmake --build build -j"$(nproc)" --target campus-map-service 2>&1); then
    echo "$log" >&2
    echo "run.sh: could not build the campus map service" >&2
    exit 1
  fi
  campus_map_service_out=$(mktemp)
  build/tools/campus-map-service/campus-map-service --port 0 \
    --data tools/campus-map-service/campus-map.json >"$campus_map_service_out" &
  campus_map_service_pid=$!
  trap stop_campus_map_service EXIT
  # Its first line is its address, once it listens.
  for _ in $(seq 100); do
    [ "$(wc -l <"$campus_map_service_out")" -ge 1 ] && break
    kill -0 "$campus_map_service_pid" 2>/dev/null || break
    sleep 0.05
  done
  local address
  address=$(head -n 1 "$campus_map_service_out")
  if [ -z "$address" ]; then
    echo "run.sh: the campus map service did not start" >&2
    exit 1
  fi
  export VANTELO_MAP_SERVICE_URL=$address
  # Requests need a key; ours wants none, and no real key goes to it.
  export VANTELO_MAP_SERVICE_KEY=loopback
  local serves="sample addresses, campus route"
  # Tiles that the user chose stay; otherwise ours, so nothing leaves the machine.
  if [ -z "${VANTELO_MAP_TILES_URL:-}" ] && [ -z "$(settings_file_value map-view tiles)" ]; then
    export VANTELO_MAP_TILES_URL="$address/tiles/{z}/{x}/{y}.png"
    serves="$serves, generated tiles"
  fi
  echo "No web map service configured: the map uses the loopback campus map service at $address ($serves)."
}

start_campus_map_service_unless_configured
# ------------------------------------------------------------------------------

if ! $served; then
  if [ -z "$campus_map_service_pid" ]; then
    exec "$app" "$@"
  fi
  "$app" "$@"
  exit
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
trap 'kill "$broadwayd" 2>/dev/null; wait "$broadwayd" 2>/dev/null || true; stop_campus_map_service' EXIT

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
