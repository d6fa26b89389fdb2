#!/usr/bin/env bash
# The map screen against a slow web map service: the loopback campus map
# service answering every geocoding request after a delay (200 ms by
# default). Two runs of map-screen-bench under one Xvfb server:
#
#   100 events: the main loop's longest stall while the replies come in, the
#               time until the last marker is on screen against the sum of
#               the reply times, and the peak memory with 103 markers;
#   0 events:   the same map with only the three familiar places, for the
#               drawing and memory of the map itself, and for its first open:
#               the services module (libshumate, libsoup, libcurl, ...) loads
#               on the way, as in the app; a third run loads it first, timed
#               on its own, and then opens the same map.
#
#   bench/map/measure.sh [EVENTS] [REPLY DELAY MS]      (defaults 100 and 200;
#                                                        BUILD_DIR defaults to build/)
#
# The tiles come from the same loopback service, into a temporary cache.
set -euo pipefail
cd "$(dirname "$0")/../.."

events=${1:-100}
delay=${2:-200}
build=${BUILD_DIR:-build}

source bench/lib/measure.sh
measure_under_xvfb map-screen-bench vantelo-services campus-map-service -- "$0" "$@"

export GSK_RENDERER=${VANTELO_BENCH_RENDERER:-cairo} GDK_DEBUG=gl-disable

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the service with the given reply delay; sets $address.
start_service() {
  "$build/tools/campus-map-service/campus-map-service" --port 0 --delay-ms "$1" \
    --data tools/campus-map-service/campus-map.json >"$work/service" &
  service_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/service" ] && break
    sleep 0.05
  done
  address=$(head -n 1 "$work/service")
  [ -n "$address" ] || { echo "measure.sh: the campus map service did not start" >&2; exit 1; }
}

# One run: map-screen-bench's "key value" lines in $work/$1.
run() {
  local name=$1 count=$2
  shift 2
  rm -rf "$work/cache" "$work/config"
  XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
  VANTELO_MAP_SERVICE_URL=$address VANTELO_MAP_SERVICE_KEY=loopback \
  VANTELO_MAP_TILES_URL="$address/tiles/{z}/{x}/{y}.png" \
    "$build/bench/map/map-screen-bench" --events "$count" --reply-delay-ms "$delay" "$@" >"$work/$name" 2>"$work/$name.err" || {
      echo "measure.sh: the $name run failed" >&2
      cat "$work/$name" "$work/$name.err" >&2
      exit 1
    }
}

value() { awk -v key="$2" '$1 == key { print $2 }' "$work/$1"; }

start_service "$delay"
run markers "$events"
run none 0
run loaded 0 --services-loaded-first

sum=$(value markers sum_of_reply_times_ms)
shown=$(value markers last_marker_shown_ms)
echo "Map screen with $events events, every reply after $delay ms (loopback campus map service)"
echo "  last marker on screen after: $shown ms; sum of the reply times: $sum ms ($(awk -v a="$shown" -v b="$sum" 'BEGIN { printf "%+.1f%%", (a - b) * 100 / b }'))"
echo "  opening the screen (scene, map, $events requests posted): $(value markers open_screen_ms) ms in one step"
echo "  first open of the map (3 familiar places), services module loaded on the way: $(value none open_screen_ms) ms" \
     "in one step, first frame after $(value none first_frame_ms) ms"
echo "  the same with the module loaded before: $(value loaded open_screen_ms) ms in one step," \
     "first frame after $(value loaded first_frame_ms) ms; loading the module: $(value loaded services_module_load_ms) ms"
echo "  main loop, longest stall without drawing: $(value markers longest_stall_without_drawing_ms) ms" \
     "(at $(value markers longest_stall_without_drawing_at_ms) ms; 99th percentile $(value markers stall_without_drawing_p99_ms) ms; with only the familiar places $(value none longest_stall_without_drawing_ms) ms)"
echo "  main loop, longest gap with a frame drawn: $(value markers longest_gap_with_drawing_ms) ms" \
     "(99th percentile $(value markers gap_with_drawing_p99_ms) ms; with only the familiar places $(value none longest_gap_with_drawing_ms) ms)"
m=$(value markers peak_rss_kb)
n=$(value none peak_rss_kb)
echo "  peak memory: $((m / 1024)) MiB with $((events + 3)) markers, $((n / 1024)) MiB with the 3 familiar places" \
     "(+$(((m - n) / 1024)) MiB, $(awk -v d="$((m - n))" -v e="$events" 'BEGIN { printf "%.0f", d / e }') KiB per event marker)"
